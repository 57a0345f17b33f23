/*
 * Replaces Xlib's process-wide error handler with one that returns without acting.
 */
#include "XErrors.h"

#include <X11/Xlib.h>

namespace XErrors
{
namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void ignoreXErrors()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace XErrors
