#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ScreenGrab
{
namespace
{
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
} // namespace

std::optional<juce::Image> grab (juce::Rectangle<int> area, juce::String& error)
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
} // namespace ScreenGrab
