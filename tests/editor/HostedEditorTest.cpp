// Opens the built plug-in's editor through JUCE's VST3 and LV2 hosting, as a
// DAW does.
#include "EditorSnapshot.h"
#include "HostedFormats.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace
{
class HostedEditor : public testing::TestWithParam<HostedFormat>
{};

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, testing::ValuesIn (hostedFormats), formatTestName);

TEST_P (HostedEditor, OpensAt760By430AndCannotBeResized)
{
    HostedPlugin::prepareX11();

    auto instance = loadIn (GetParam());
    ASSERT_NE (instance, nullptr);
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

// The editor is the same picture whichever format's host shows it: with every
// setting off its default, every pixel of the LV2 host's window equals the
// VST3 host's.
TEST (HostedEditor, DrawsTheSamePixelsInBothFormats)
{
    HostedPlugin::prepareX11();

    std::optional<juce::Image> snapshots[2];

    for (int i = 0; i < 2; ++i)
    {
        auto instance = loadIn (hostedFormats[i]);
        ASSERT_NE (instance, nullptr);
        setNormalised (*instance, everySettingOffItsDefault);

        // Both play the same silence, so their meters rest alike.
        instance->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> silence (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            silence.clear();
            instance->processBlock (silence, midi);
        }

        // The snapshot takes a new opening when JUCE's LV2 hosting shows
        // black (HostedEditorSession.h says why).
        juce::String error;
        snapshots[i] = EditorSnapshot::capture (*instance, error);
        ASSERT_TRUE (snapshots[i].has_value()) << hostedFormats[i] << ": " << error;
        instance->releaseResources();
    }

    const auto& vst3 = *snapshots[0];
    const auto& lv2 = *snapshots[1];
    ASSERT_EQ (vst3.getBounds(), juce::Rectangle<int> (0, 0, 760, 430));
    ASSERT_EQ (lv2.getBounds(), vst3.getBounds());

    int differing = 0;
    juce::String first;

    for (int y = 0; y < vst3.getHeight(); ++y)
    {
        for (int x = 0; x < vst3.getWidth(); ++x)
        {
            const auto expected = vst3.getPixelAt (x, y), actual = lv2.getPixelAt (x, y);

            if (expected.getARGB() != actual.getARGB() && differing++ == 0)
                first << "at " << x << "," << y << " the LV2 host shows " << actual.toDisplayString (false)
                      << ", the VST3 host " << expected.toDisplayString (false);
        }
    }

    EXPECT_EQ (differing, 0) << "first: " << first;

    // A blank or black window in both would compare equal: the pictures must
    // hold the editor's drawing, many colours of it.
    std::set<juce::uint32> colours;
    for (int y = 0; y < vst3.getHeight(); y += 3)
        for (int x = 0; x < vst3.getWidth(); x += 3)
            colours.insert (vst3.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 100u);
}
} // namespace
