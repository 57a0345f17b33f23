#pragma once

#include <cstdint>

// Saved-state texts that once sent the framework's XML reader into an endless
// loop: a processing instruction followed by content that runs to the end of
// the text, at several depths, with other names and other unterminated content.
namespace HungReaderTexts
{
// The state block as it was found: the frame around "<A><?B?>/A>".
inline constexpr std::uint8_t foundBlock[] = { 0x56, 0x43, 0x32, 0x21, 0x0b, 0x00, 0x00, 0x00, 0x3c, 0x41,
                                               0x3e, 0x3c, 0x3f, 0x42, 0x3f, 0x3e, 0x2f, 0x41, 0x3e, 0x00 };

inline constexpr const char* variants[] = {
    "<A><?B?>/A>",
    "<PARAMETERS><?B?>/PARAMETERS>",
    "<PARAMETERS><PARAM id=\"ratio\" value=\"3\"/><?B?>/PARAMETERS>",
    "<A><B><?B?>/B></A>",
    "<A><B><C><?pi some data?>/C>",
    "<?xml version=\"1.0\"?> <A><?B?>/A>",
    "<A><?xml-stylesheet href=\"x\"?>/A>",
    "<A><?B?>",
    "<A><?B?>x",
    "<A><?B?>/A",
    "<A><?B?></A",
    "<A><?B?>/A>/A>/A>",
    "<A><?B?><?C?>/A>",
    "<A><?B?>&amp;/A>",
    "<A><?B?><!-- /A>",
    "<A><?B",
};
} // namespace HungReaderTexts
