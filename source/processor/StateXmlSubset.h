#pragma once

#include <cstddef>

// The narrow XML form the plug-in's saved states use, checked before any text
// reaches a general-purpose XML reader.
namespace StateXmlSubset
{
// Deepest element nesting accepted. Our own states nest two levels deep; the
// limit keeps the readers that recurse once per level far from the stack's end.
constexpr int maximumNestingDepth = 256;

// True when `text` (`length` bytes, or up to the first zero byte if earlier) is
// an optional XML declaration followed by a single element tree: properly
// nested and closed elements whose attributes are quoted, whose attribute values
// hold only the five standard entities and numeric character references of
// valid characters, with nothing but whitespace between elements, in strict
// UTF-8. Processing instructions after the declaration, comments, CDATA,
// DOCTYPE, text content and anything after the root element are refused.
// Runs in time linear in the length and allocates nothing.
bool accepts (const char* text, std::size_t length) noexcept;
} // namespace StateXmlSubset
