#include "StateXmlSubset.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace StateXmlSubset
{
namespace
{
bool isWhitespace (unsigned char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart (unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (unsigned char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int hexDigitValue (unsigned char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A single forward pass over the text with a cursor; every step consumes at
// least one byte or fails, so the pass is linear. Open elements are kept in a
// fixed array, so nothing is allocated.
class Checker
{
public:
    Checker (const char* text, std::size_t length) noexcept
        : position (reinterpret_cast<const unsigned char*> (text)),
          end (position + length)
    {
        // The framework turns the bytes into a string that ends at the first
        // zero byte, so the reader never sees what follows it.
        if (const auto* zero = std::memchr (position, 0, length))
            end = static_cast<const unsigned char*> (zero);
    }

    bool document() noexcept
    {
        skipWhitespace();

        if (startsWith ("<?xml") && position + 5 != end && isWhitespace (position[5]))
        {
            position += 5;
            if (! attributes() || ! skip ("?>"))
                return false;
            skipWhitespace();
        }

        if (! elementTree())
            return false;

        skipWhitespace();
        return position == end;
    }

private:
    struct OpenElement
    {
        const unsigned char* name;
        std::size_t length;
    };

    const unsigned char* position;
    const unsigned char* end;
    OpenElement open[maximumNestingDepth];
    int depth = 0;

    bool atEnd() const noexcept { return position == end; }

    bool startsWith (const char* prefix) const noexcept
    {
        const auto length = std::strlen (prefix);
        return static_cast<std::size_t> (end - position) >= length && std::memcmp (position, prefix, length) == 0;
    }

    bool skip (const char* prefix) noexcept
    {
        if (! startsWith (prefix))
            return false;
        position += std::strlen (prefix);
        return true;
    }

    // Returns true when at least one whitespace character was skipped.
    bool skipWhitespace() noexcept
    {
        const auto* start = position;
        while (! atEnd() && isWhitespace (*position))
            ++position;
        return position != start;
    }

    bool name (OpenElement& result) noexcept
    {
        if (atEnd() || ! isNameStart (*position))
            return false;

        result.name = position;
        while (! atEnd() && isNameChar (*position))
            ++position;
        result.length = static_cast<std::size_t> (position - result.name);
        return true;
    }

    // Zero or more name="value" pairs, each preceded by whitespace; stops in
    // front of whatever ends the tag.
    bool attributes() noexcept
    {
        for (;;)
        {
            const auto separated = skipWhitespace();

            if (atEnd() || ! isNameStart (*position))
                return true;

            OpenElement attributeName {};
            if (! separated || ! name (attributeName))
                return false;

            skipWhitespace();
            if (! skip ("="))
                return false;
            skipWhitespace();

            if (! attributeValue())
                return false;
        }
    }

    bool attributeValue() noexcept
    {
        if (atEnd() || (*position != '"' && *position != '\''))
            return false;

        const auto quote = *position++;

        while (! atEnd())
        {
            const auto c = *position;

            if (c == quote)
            {
                ++position;
                return true;
            }

            if (c == '<')
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else if (c >= 0x80)
            {
                if (! utf8Sequence())
                    return false;
            }
            else if (c < 0x20 && ! isWhitespace (c))
            {
                return false;
            }
            else
            {
                ++position;
            }
        }

        return false;
    }

    // One of the five standard entities or a numeric reference to a code
    // point the reader can hold, always closed by a semicolon.
    bool reference() noexcept
    {
        ++position; // the ampersand

        for (const auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (skip (entity))
                return true;

        if (! skip ("#"))
            return false;

        const auto hex = skip ("x");
        std::uint32_t codePoint = 0;
        int digits = 0;

        for (; ! atEnd() && *position != ';'; ++position)
        {
            const auto digit =
                hex ? hexDigitValue (*position) : (*position >= '0' && *position <= '9' ? *position - '0' : -1);

            // Eight digits cover every code point, leading zeros included;
            // more could overflow the reader's arithmetic.
            if (digit < 0 || ++digits > 8)
                return false;

            codePoint = codePoint * (hex ? 16u : 10u) + static_cast<std::uint32_t> (digit);

            if (codePoint > 0x10ffff)
                return false;
        }

        if (atEnd() || digits == 0)
            return false;

        ++position; // the semicolon
        return codePoint != 0 && (codePoint < 0xd800 || codePoint > 0xdfff);
    }

    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
    // and every continuation byte present. The framework's reader skips a lead
    // byte's continuation bytes unchecked, so a broken sequence could carry it
    // past the end of the text.
    bool utf8Sequence() noexcept
    {
        const auto lead = *position++;
        int continuationBytes = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (lead >= 0xc2 && lead <= 0xdf)
            continuationBytes = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuationBytes = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuationBytes = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return false;

        for (int i = 0; i < continuationBytes; ++i, ++position)
        {
            if (atEnd())
                return false;

            const auto c = *position;
            if (i == 0 ? (c < low || c > high) : (c & 0xc0) != 0x80)
                return false;
        }

        return true;
    }

    // A start tag; `isEmpty` tells whether it closed itself with "/>".
    bool startTag (bool& isEmpty) noexcept
    {
        OpenElement element {};
        if (! skip ("<") || ! name (element) || ! attributes())
            return false;

        if (skip ("/>"))
        {
            isEmpty = true;
            return true;
        }

        if (! skip (">") || depth == maximumNestingDepth)
            return false;

        open[depth++] = element;
        isEmpty = false;
        return true;
    }

    bool endTag() noexcept
    {
        OpenElement element {};
        if (! skip ("</") || ! name (element))
            return false;

        skipWhitespace();
        if (! skip (">"))
            return false;

        const auto& expected = open[--depth];
        return element.length == expected.length && std::memcmp (element.name, expected.name, element.length) == 0;
    }

    // The root element and everything inside it. Between tags only whitespace
    // is allowed.
    bool elementTree() noexcept
    {
        for (;;)
        {
            bool isEmpty = false;
            if (! startTag (isEmpty))
                return false;

            for (;;)
            {
                if (depth == 0)
                    return true;

                skipWhitespace();

                if (startsWith ("</"))
                {
                    if (! endTag())
                        return false;
                }
                else if (startsWith ("<"))
                {
                    break;
                }
                else
                {
                    return false;
                }
            }
        }
    }
};
} // namespace

bool accepts (const char* text, std::size_t length) noexcept
{
    if (text == nullptr)
        return false;

    Checker checker (text, length);
    return checker.document();
}
} // namespace StateXmlSubset
