#pragma once

// An X error handler for programs that open windows without a
// JUCEApplication: the hosting library's host windows and the tests that put
// components on screen under Xvfb. Declared apart from Xlib, whose headers
// define macros that clash with JUCE's names.
namespace XErrors
{
// Installs a handler that ignores X errors. Without a window manager some
// window properties are refused, and Xlib's default handler would end the
// process for that; a host handles X errors and goes on.
void ignoreXErrors();
} // namespace XErrors
