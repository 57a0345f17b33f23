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
} // namespace ScreenGrab
