/*
 * Copies part of the X screen into a JUCE image, and makes a tree of windows repaint. Each call
 * opens its own display connection and closes it again, so the two share no state. Asking for a
 * repaint does not wait for it: the windows' owners paint when they handle their events, so a
 * caller that wants the new picture must let that happen before grabbing.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ScreenGrab
{
namespace
{
// Counts the zero bits below the mask's lowest set bit: 0xFF00 gives 8. A mask of zero gives 0,
// where the loop would otherwise never end.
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

// Scales a colour field of any width to 0..255, rounding to nearest. With mask 0xF800 the maximum
// is 31, so a field of 16 gives (16 * 255 + 15) / 31 = 132. An empty mask gives 0 instead of
// dividing by zero.
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    const auto maximum = mask >> shiftOf (mask);
    const auto value = (pixel & mask) >> shiftOf (mask);
    return static_cast<juce::uint8> (maximum == 0 ? 0 : (value * 255 + maximum / 2) / maximum);
}
void expose (Display* display, Window window)
{
    // A width and height of zero reach to the window's far edges, and True asks for the Expose
    // events that make its owner paint.
    XClearArea (display, window, 0, 0, 0, 0, True);

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
        expose (display, children[i]);

    // Xlib allocates the list, so it is freed here once the recursion has finished with it.
    if (children != nullptr)
        XFree (children);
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
    // Reading from the root window makes `area` screen coordinates and takes in the windows shown
    // there.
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

bool exposeWindowTree (unsigned long window, juce::String& error)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        error = "cannot open the X display";
        return false;
    }

    expose (display, static_cast<Window> (window));
    // Waits until the server has handled the buffered requests before the connection closes.
    XSync (display, False);
    XCloseDisplay (display);
    return true;
}
} // namespace ScreenGrab
