/*
 * Renders an optional test signal through the plug-in, shows its editor on the desktop, grabs that
 * screen area and saves it as a PNG. The picture comes from the screen, not from a component
 * paint, so the editor must be visible, in front and given message loop time before the grab.
 */
#include "EditorSnapshot.h"

#include "HostedPlugin.h"
#include "ScreenGrab.h"
#include "SignalFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <optional>

namespace EditorSnapshot
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Long enough for a needle meter to settle and for every child to paint.
constexpr int settleMilliseconds = 1500;

int fail (const juce::String& message)
{
    std::cerr << "q9r-host: " << message << std::endl;
    return 1;
}

bool writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    // FileOutputStream opens an existing file at its end, so without the deletion the new image
    // would be appended to the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    return true;
}
} // namespace

int run (juce::AudioPluginInstance& instance, const juce::File& outFile, const juce::String& constantText,
         const juce::String& sineText, double seconds)
{
    juce::String error;

    // The published gain reduction outlives processing, so render first and
    // open the editor afterwards.
    if (const auto signal = SignalFiles::generated (constantText, sineText, sampleRate, seconds))
        HostedPlugin::render (instance, signal->samples, signal->sampleRate, blockSize);

    // The caller owns the instance and this function the editor, which has to be gone before the
    // instance is.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
        return fail ("the plug-in has no editor");

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    editor->toFront (false);

    HostedPlugin::pumpMessages (settleMilliseconds);

    // The bounds are read after the wait, so a resize during settling is included.
    const auto area = editor->getScreenBounds();
    auto image = ScreenGrab::grab (area, error);

    // The image is already captured, so the editor can close before the file is written. The short
    // pump lets its teardown messages run while the instance still exists.
    editor.reset();
    HostedPlugin::pumpMessages (50);

    if (! image || ! writePng (*image, outFile, error))
        return fail (error);

    std::cout << "wrote " << area.getWidth() << " x " << area.getHeight() << " editor to " << outFile.getFullPathName()
              << std::endl;
    return 0;
}
} // namespace EditorSnapshot
