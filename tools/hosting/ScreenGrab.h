#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace ScreenGrab
{
// The pixels of `area` (in screen coordinates) as the X display shows them.
// A hosted plug-in draws into its own embedded X window, which the host
// side's components cannot paint, so this reads the screen itself. Empty on
// failure, with the reason in `error`.
std::optional<juce::Image> grab (juce::Rectangle<int> area, juce::String& error);

// Asks every window in the tree under `window` (an X window ID) to paint itself
// whole again, as after being uncovered. A window's picture is otherwise its
// first paint patched by later partial repaints (a label's new text), whose
// edges JUCE's renderer can round a shade differently from a whole paint, so
// two openings of the same editor may differ by when its first paint came.
// False, with the reason in `error`, when the display cannot be opened.
bool exposeWindowTree (unsigned long window, juce::String& error);
} // namespace ScreenGrab
