// q9r-close-window: asks the window on the screen named NAME to close, as a
// window manager's close button does (a WM_DELETE_WINDOW message), so the
// test can quit the app from its window on a display without a window manager.
// With --atoms, it makes the window manager's protocol atoms instead, which a
// window manager makes at once and a bare display lacks: JUCE offers a window
// the protocols only when their atoms exist. It prints "ready" and stays
// connected until it is ended, since a display forgets its atoms when its last
// client leaves.
// Usage: q9r-close-window NAME | q9r-close-window --atoms
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <unistd.h>
#include <iostream>

namespace
{
Window findNamed (Display* display, Window parent, const char* name)
{
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // WM_NAME of any text type: JUCE writes it as UTF8_STRING.
        Atom type = 0;
        int format = 0;
        unsigned long length = 0, remaining = 0;
        unsigned char* windowName = nullptr;

        XWindowAttributes attributes {};

        // Only a window on the screen: a toolkit may leave an unmapped one of the same name.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && XGetWindowProperty (display, children[i], XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format,
                                   &length, &remaining, &windowName)
                   == Success
            && windowName != nullptr)
        {
            if (format == 8 && length == std::strlen (name) && std::memcmp (windowName, name, length) == 0)
                found = children[i];
            XFree (windowName);
        }

        if (found == 0)
            found = findNamed (display, children[i], name);
    }

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: q9r-close-window NAME | q9r-close-window --atoms" << std::endl;
        return 2;
    }

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::cerr << "q9r-close-window: cannot open the display" << std::endl;
        return 1;
    }

    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

    if (std::strcmp (argv[1], "--atoms") == 0)
    {
        XInternAtom (display, "WM_TAKE_FOCUS", False);
        XSync (display, False);
        std::cout << "ready" << std::endl;
        ::pause();
        return 0;
    }

    const auto window = findNamed (display, DefaultRootWindow (display), argv[1]);

    if (window == 0)
    {
        std::cerr << "q9r-close-window: no window named " << argv[1] << std::endl;
        XCloseDisplay (display);
        return 1;
    }

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (deleteWindow);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (display, window, False, NoEventMask, &event);
    XCloseDisplay (display);
    return 0;
}
