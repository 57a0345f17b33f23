#pragma once

#include "SeededNoise.h"

#include <cstdint>
#include <string>
#include <vector>

// Makes damaged saved-state blocks for the loader's fuzz test. Besides
// flipping, overwriting and splicing bytes it inserts, deletes and duplicates
// the XML constructs a reader branches on (processing instructions, comments,
// CDATA, tags, references, quotes), so that it reaches the reader's states
// instead of stopping at its first check.
class StateMutator
{
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit StateMutator (std::uint32_t seed)
        : random (seed)
    {}

    // A mutated copy of one of the texts, framed as a state block: mostly with
    // a length field that fits, sometimes with a damaged frame.
    Bytes next (const std::vector<std::string>& texts)
    {
        auto text = pick (texts);

        for (auto mutations = 1 + below (4); mutations > 0; --mutations)
            mutate (text, texts);

        return frame (text);
    }

    // The state block the plug-in writes around `text`.
    static Bytes frameExactly (const std::string& text)
    {
        Bytes block { 0x56, 0x43, 0x32, 0x21 };
        appendLittleEndian (block, static_cast<std::uint32_t> (text.size()));
        block.insert (block.end(), text.begin(), text.end());
        block.push_back (0);
        return block;
    }

private:
    SeededNoise random;

    // Uniform in [0, bound), from the generator's top bits.
    std::size_t below (std::size_t bound)
    {
        return static_cast<std::size_t> ((static_cast<std::uint64_t> (random.nextBits()) * bound) >> 32);
    }

    std::uint8_t randomByte() { return static_cast<std::uint8_t> (random.nextBits() >> 24); }

    const std::string& pick (const std::vector<std::string>& texts) { return texts[below (texts.size())]; }

    static void appendLittleEndian (Bytes& block, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            block.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
    }

    // Where a construct starts or ends: at a tag's brackets, a quote, an
    // ampersand or a semicolon, or anywhere.
    std::size_t boundary (const std::string& text)
    {
        if (text.empty())
            return 0;

        const auto start = below (text.size());
        if (below (4) == 0)
            return start;

        const auto found = text.find_first_of ("<>\"'&;", start);
        return found == std::string::npos ? text.size() : found;
    }

    // A span from a boundary to the end of the construct there (the next '>'
    // or ';'), or of random length.
    std::pair<std::size_t, std::size_t> span (const std::string& text)
    {
        const auto from = boundary (text);
        auto to = text.find_first_of (">;", from);
        to = (to == std::string::npos || below (3) == 0) ? from + below (16) : to + 1;
        return { from, std::min (to, text.size()) };
    }

    void mutate (std::string& text, const std::vector<std::string>& texts)
    {
        static const char* const constructs[] = {
            "<?",
            "?>",
            "<?B?>",
            "<?xml version=\"1.0\"?>",
            "<!--",
            "-->",
            "<!-- c -->",
            "<![CDATA[",
            "]]>",
            "<![CDATA[x]]>",
            "<!DOCTYPE A>",
            "<!",
            "<",
            ">",
            "/>",
            "</",
            "</A>",
            "/A>",
            "<A>",
            "<A/>",
            "<PARAM id=\"ratio\" value=\"3\"/>",
            " x=\"1\"",
            "=",
            "\"",
            "'",
            " ",
            "\n",
            "&",
            ";",
            "&#",
            "&#x",
            "&#x1F",
            "&#65;",
            "&#x10FFFF;",
            "&amp;",
            "&lt;",
            "nan",
            "inf",
            "1e999",
            "\xc3",
            "\xe2\x82",
            "\xf0\x9f\x8e\x9a",
        };

        switch (below (9))
        {
            case 0: // insert a construct
            {
                const std::string construct =
                    below (20) == 0 ? std::string (1, '\0') : constructs[below (std::size (constructs))];
                text.insert (boundary (text), construct);
                break;
            }
            case 1: // delete a construct
            {
                const auto [from, to] = span (text);
                text.erase (from, to - from);
                break;
            }
            case 2: // duplicate a construct somewhere else
            {
                const auto [from, to] = span (text);
                const auto copy = text.substr (from, to - from);
                text.insert (boundary (text), copy);
                break;
            }
            case 3: // cut the text short
                text.resize (below (text.size() + 1));
                break;
            case 4: // splice with another text
            {
                const auto& other = pick (texts);
                text = text.substr (0, boundary (text)) + other.substr (below (other.size() + 1));
                break;
            }
            case 5: // flip bits
                for (auto flips = 1 + below (8); flips > 0 && ! text.empty(); --flips)
                    text[below (text.size())] ^= static_cast<char> (1u << below (8));
                break;
            case 6: // overwrite bytes
                for (auto i = below (8); i < text.size(); i += 1 + below (64))
                    text[i] = static_cast<char> (randomByte());
                break;
            case 7: // repeat a construct many times
            {
                const auto [from, to] = span (text);
                const auto copy = text.substr (from, to - from);
                const auto at = boundary (text);
                for (auto times = below (64); times > 0; --times)
                    text.insert (at, copy);
                break;
            }
            default: // change a name or value character
                if (! text.empty())
                    text[below (text.size())] = "AB/?!-=x0;#"[below (11)];
                break;
        }
    }

    Bytes frame (const std::string& text)
    {
        auto block = frameExactly (text);

        switch (below (10))
        {
            case 0: // a random length field
                for (std::size_t i = 4; i < 8; ++i)
                    block[i] = randomByte();
                break;
            case 1: // a cut block
                block.resize (below (block.size() + 1));
                break;
            case 2: // a flipped frame byte
                block[below (8)] ^= static_cast<std::uint8_t> (1u << below (8));
                break;
            default: break;
        }

        return block;
    }
};
