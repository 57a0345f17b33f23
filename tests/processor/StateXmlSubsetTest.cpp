/*
 * Runs tables of short, named XML texts through the state check and states for each whether it
 * must be taken or refused. The first table holds forms a saved state may have, the second holds
 * near misses that mostly differ from a valid text in one place, and a last test covers the length
 * argument. A helper passes each text with its byte count and another builds nesting of a chosen
 * depth, so both tables can probe the same limit from its two sides. No processor is involved, so
 * a failure here points at the check itself.
 */
#include "processor/StateXmlSubset.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The size goes along explicitly, so bytes after an embedded zero still reach the check, which has
// to decide for itself where the text ends.
bool accepts (const std::string& text)
{
    return StateXmlSubset::accepts (text.data(), text.size());
}

// Opens all the elements before it closes them: a depth of 2 gives "<a><a></a></a>", which is well
// formed at any depth, so only the depth can decide the result.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

struct Case
{
    const char* name;
    // A std::string rather than a pointer, because one case in each table holds a zero byte in its
    // middle.
    std::string text;
};

TEST (StateXmlSubset, AcceptsWhatStatesHold)
{
    // Some entries sit right at a limit that the refusing table crosses: "&#00000065;" has eight
    // digits and is taken, while nine digits are refused. In the zero-byte case the 16 bytes count
    // the literal's own terminator, and the invalid 0xff after the first zero shows that nothing
    // behind that zero is judged.
    const Case cases[] = {
        { "a saved state", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS><PARAM id=\"arMode\" value=\"2.0\"/>"
                           "<PARAM id=\"ratio\" value=\"6.0\"/></PARAMETERS>" },
        { "no declaration", "<PARAMETERS><PARAM id=\"ratio\" value=\"6.0\"/></PARAMETERS>" },
        { "an empty root", "<PARAMETERS/>" },
        { "indented, across lines",
          "<?xml version='1.0' encoding='UTF-8'?>\r\n<PARAMETERS>\n\t<PARAM id = \"ratio\"\n value='6.0' />\n"
          "</PARAMETERS >\n" },
        { "unknown elements and attributes, deeper",
          "<PARAMETERS future=\"1\"><GROUP name=\"x\"><PARAM id=\"knee\" value=\"3\"/></GROUP><NOTE/></PARAMETERS>" },
        { "names with digits, dots, dashes, colons", "<a:b.c-1 _x=\"\"/>" },
        { "the five entities and numeric references",
          "<A v=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x41;&#x10FFFF;&#9;&#00000065;\"/>" },
        { "quotes and > inside values", "<A v='say \"hi\" > bye' w=\"it's\"/>" },
        { "UTF-8 of every length", "<A v=\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x9a \xef\xbf\xbd\"/>" },
        { "text ends at a zero byte", std::string ("<A/>\0<<garbage\xff", 16) },
        { "the deepest nesting allowed", nested (StateXmlSubset::maximumNestingDepth) },
    };

    // EXPECT, not ASSERT, lets the loop go on after a failure, so one run names every case that
    // went wrong.
    for (const auto& c : cases)
        EXPECT_TRUE (accepts (c.text)) << c.name << ": " << c.text;
}

TEST (StateXmlSubset, RefusesEverythingElse)
{
    // When a rule of the check is relaxed, its case moves to the other table. The sequence cut by
    // a zero byte is 12 bytes long with the zero at index 7, so the lead byte 0xe2 is left without
    // its continuation bytes.
    const Case cases[] = {
        { "nothing", "" },
        { "whitespace only", " \n " },
        { "a declaration only", "<?xml version=\"1.0\"?>" },
        { "the block that froze the reader", "<A><?B?>/A>" },
        { "a processing instruction after the declaration", "<?xml version=\"1.0\"?><?pi x?><A/>" },
        { "a processing instruction inside", "<A><?pi?></A>" },
        { "a declaration without attributes", "<?xml?><A/>" },
        { "a look-alike declaration", "<?xmlfoo version=\"1.0\"?><A/>" },
        { "a comment before the root", "<!-- c --><A/>" },
        { "a comment inside", "<A><!-- c --></A>" },
        { "CDATA", "<A><![CDATA[x]]></A>" },
        { "a DOCTYPE", "<!DOCTYPE A><A/>" },
        { "text content", "<A>x</A>" },
        { "text after an end tag", "<A><B/>x</A>" },
        { "a mismatched end tag", "<A></B>" },
        { "an end tag that is a prefix", "<AB></A>" },
        { "an end tag that is longer", "<A></AB>" },
        { "an unclosed root", "<A><B/>" },
        { "an unclosed child", "<A><B></A>" },
        { "an end tag first", "</A>" },
        { "trailing text", "<A/>x" },
        { "a second root", "<A/><B/>" },
        { "a declaration after the root", "<A/><?xml version=\"1.0\"?>" },
        { "an unquoted attribute", "<A x=1/>" },
        { "an attribute without a value", "<A x/>" },
        { "attributes without space between", "<A x=\"1\"y=\"2\"/>" },
        { "an unterminated attribute value", "<A x=\"1/>" },
        { "mixed quotes", "<A x=\"1'/>" },
        { "< inside a value", "<A x=\"<\"/>" },
        { "an unknown entity", "<A x=\"&nbsp;\"/>" },
        { "an upper-case entity", "<A x=\"&AMP;\"/>" },
        { "an unterminated entity", "<A x=\"&amp\"/>" },
        { "a bare ampersand", "<A x=\"a & b\"/>" },
        { "an empty numeric reference", "<A x=\"&#;\"/>" },
        { "an empty hex reference", "<A x=\"&#x;\"/>" },
        { "a reference to zero", "<A x=\"&#0;\"/>" },
        { "a reference to a surrogate", "<A x=\"&#xD800;\"/>" },
        { "a reference beyond U+10FFFF", "<A x=\"&#x110000;\"/>" },
        { "a reference with too many digits", "<A x=\"&#000000065;\"/>" },
        { "an upper-case X in a hex reference", "<A x=\"&#X41;\"/>" },
        { "a reference with a bad digit", "<A x=\"&#6a;\"/>" },
        { "a reference cut off by the end", "<A x=\"&#x1F" },
        { "a control character in a value", "<A x=\"\x01\"/>" },
        { "a lone continuation byte", "<A x=\"\x80\"/>" },
        { "an overlong form", "<A x=\"\xc0\x80\"/>" },
        { "a truncated sequence", "<A x=\"\xe2\x82\"/>" },
        { "a sequence cut by the zero byte", std::string ("<A x=\"\xe2\0\x82\"/>", 12) },
        { "an encoded surrogate", "<A x=\"\xed\xa0\x80\"/>" },
        { "a lead byte above U+10FFFF", "<A x=\"\xf5\x80\x80\x80\"/>" },
        { "non-ASCII in a name", "<\xc3\xa9/>" },
        { "a name starting with a digit", "<1A/>" },
        { "a byte-order mark", "\xef\xbb\xbf<A/>" },
        { "one level too deep", nested (StateXmlSubset::maximumNestingDepth + 1) },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (accepts (c.text)) << c.name << ": " << c.text;

    // A null pointer must be refused even when the length claims ten bytes.
    EXPECT_FALSE (StateXmlSubset::accepts (nullptr, 10));
}

// The zero-byte cut must not let the check look past the given length.
TEST (StateXmlSubset, ReadsOnlyTheGivenLength)
{
    // Four bytes are exactly "<A/>". A check that read on would meet a second root and refuse;
    // with three bytes, reading on would find the missing ">" and accept.
    const std::string text = "<A/><B/>";
    EXPECT_TRUE (StateXmlSubset::accepts (text.data(), 4));
    EXPECT_FALSE (StateXmlSubset::accepts (text.data(), 3));
}
} // namespace
