#include "EditorSnapshot.h"

#include "HostedPlugin.h"
#include "SignalFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    const auto maximum = mask >> shiftOf (mask);
    const auto value = (pixel & mask) >> shiftOf (mask);
    return static_cast<juce::uint8> (maximum == 0 ? 0 : (value * 255 + maximum / 2) / maximum);
}

// The plug-in draws into its own embedded X window, which the host side's
// components cannot paint: read the screen itself.
std::optional<juce::Image> grabScreen (juce::Rectangle<int> area, juce::String& error)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        error = "cannot open the X display";
        return std::nullopt;
    }

    XSync (display, False);
    auto* ximage = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                              static_cast<unsigned int> (area.getWidth()), static_cast<unsigned int> (area.getHeight()),
                              AllPlanes, ZPixmap);
    std::optional<juce::Image> result;

    if (ximage == nullptr)
    {
        error = "XGetImage failed for " + area.toString();
    }
    else
    {
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (ximage, x, y);
                image.setPixelAt (x, y,
                                  juce::Colour (channel (pixel, ximage->red_mask), channel (pixel, ximage->green_mask),
                                                channel (pixel, ximage->blue_mask)));
            }
        }

        XDestroyImage (ximage);
        result = image;
    }

    XCloseDisplay (display);
    return result;
}

bool writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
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

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
        return fail ("the plug-in has no editor");

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    editor->toFront (false);

    HostedPlugin::pumpMessages (settleMilliseconds);

    const auto area = editor->getScreenBounds();
    auto image = grabScreen (area, error);

    editor.reset();
    HostedPlugin::pumpMessages (50);

    if (! image || ! writePng (*image, outFile, error))
        return fail (error);

    std::cout << "wrote " << area.getWidth() << " x " << area.getHeight() << " editor to " << outFile.getFullPathName()
              << std::endl;
    return 0;
}
} // namespace EditorSnapshot
