#include "EditorSnapshot.h"

#include "HostedPlugin.h"
#include "ScreenGrab.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace EditorSnapshot
{
namespace
{
// Long enough for a needle meter to settle and for every child to paint.
constexpr int settleMilliseconds = 1500;
} // namespace

std::optional<juce::Image> capture (juce::AudioPluginInstance& instance, juce::String& error)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
    {
        error = "the plug-in has no editor";
        return std::nullopt;
    }

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    editor->toFront (false);

    HostedPlugin::pumpMessages (settleMilliseconds);

    auto image = ScreenGrab::grab (editor->getScreenBounds(), error);

    editor.reset();
    HostedPlugin::pumpMessages (50);
    return image;
}
} // namespace EditorSnapshot
