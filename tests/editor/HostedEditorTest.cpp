// Opens the built bundle's editor through JUCE's VST3 hosting, as a DAW does.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
TEST (HostedEditor, OpensAt760By430AndCannotBeResized)
{
    HostedPlugin::prepareX11();

    juce::String error;
    auto instance = HostedPlugin::load (juce::File (Q9R_BUNDLE_PATH), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // The host-side window takes its size and resizability from the plug-in's view.
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 430);
    EXPECT_FALSE (editor->isResizable());

    // Embedded in a window on screen it keeps that size.
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    HostedPlugin::pumpMessages (300);

    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 430);

    editor.reset();
    HostedPlugin::pumpMessages (50);
}
} // namespace
