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

// Long enough for every window to paint itself again when asked to.
constexpr int repaintMilliseconds = 300;

// Whether `image` is (all but a few pixels) black: what a host shows in place
// of an editor whose window it has left clipped away.
bool isBlack (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto black = juce::Colours::black.getARGB();
    int others = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getARGB() != black)
                ++others;

    return others * 100 < image.getWidth() * image.getHeight();
}

std::optional<juce::Image> captureOnce (juce::AudioPluginInstance& instance, juce::String& error)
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

    // One whole paint of every window, so the picture does not depend on
    // when the first paint came.
    auto* peer = editor->getPeer();

    if (peer == nullptr
        || ! ScreenGrab::exposeWindowTree ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), error))
    {
        if (error.isEmpty())
            error = "the editor has no window";
        return std::nullopt;
    }

    HostedPlugin::pumpMessages (repaintMilliseconds);

    auto image = ScreenGrab::grab (editor->getScreenBounds(), error);

    // JUCE's LV2 hosting answers a reconfigured plug-in window with calls it
    // posts to its embedding component: let them run while it still exists.
    HostedPlugin::pumpMessages (200);
    editor.reset();
    HostedPlugin::pumpMessages (50);
    return image;
}
} // namespace

// JUCE's LV2 hosting embeds the plug-in's window in a component that takes its
// size from that window's configure events; when the plug-in's window reaches
// its size before the host listens, the component stays 1 x 1 and the host
// shows black where the editor should be. That happens in some openings,
// whatever the plug-in draws, so a black picture is taken again in a new
// opening, as a user would close and reopen the window.
std::optional<juce::Image> capture (juce::AudioPluginInstance& instance, juce::String& error)
{
    constexpr int openings = 5;

    for (int opening = 1; opening <= openings; ++opening)
    {
        auto image = captureOnce (instance, error);

        if (! image.has_value() || ! isBlack (*image))
            return image;
    }

    error = "the host showed only black in place of the editor in " + juce::String (openings) + " openings";
    return std::nullopt;
}
} // namespace EditorSnapshot
