// Kept apart from the tests' sources: Xlib's headers define macros that clash
// with the framework's names.
#include <X11/Xlib.h>

namespace EditorTest
{
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

// A plug-in's windows live in a host that handles X errors; under Xvfb without
// a window manager some window properties are refused, which Xlib's default
// handler would turn into an exit.
void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace EditorTest
