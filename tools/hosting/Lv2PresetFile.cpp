/*
 * Turns the Turtle text of a hosted LV2 instance's state into a preset document that stands on its
 * own, and tests whether a block of bytes could be such a preset. The conversion cuts and joins
 * text rather than parsing it: it recognises one fixed opening, swaps the subject and inserts a
 * label, so a state in another shape is refused before anything is built. Both paths give their
 * reason through `error`, which is written only on failure.
 */
#include "Lv2PresetFile.h"

#include "Lv2Hosting.h"

#include <cstring>

namespace Lv2PresetFile
{
namespace
{
// The prefixes lilv writes its state with (and reads a state string with,
// which is why a host's state leaves them undeclared).
constexpr const char* prefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                 "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// lilv writes the subject on a line of its own and its type first.
constexpr const char* typeLine = "\ta pset:Preset ;\n";

// A Turtle string literal ("..."), with the characters it cannot hold as
// they are escaped.
juce::String quoted (const juce::String& text)
{
    juce::String result ("\"");

    for (auto character : text)
    {
        // The backslash is escaped too, or it would change the meaning of what follows it. The
        // label A "B" comes out as "A \"B\"", and characters outside ASCII pass through unchanged.
        switch (character)
        {
            case '"': result << "\\\""; break;
            case '\\': result << "\\\\"; break;
            case '\n': result << "\\n"; break;
            case '\r': result << "\\r"; break;
            case '\t': result << "\\t"; break;
            default: result << juce::String::charToString (character); break;
        }
    }

    return result + "\"";
}
} // namespace

bool isUri (const juce::String& text)
{
    if (! Lv2Hosting::isPluginUri (text))
        return false;

    // These characters would end or break the <...> that fromHostState() writes the URI into
    // unescaped: "urn:maker:my preset" fails at its space.
    for (auto character : text)
        if (character <= ' ' || juce::String ("<>\"{}|^`\\").containsChar (character))
            return false;

    return true;
}

juce::String fromHostState (const juce::String& hostState, const juce::String& presetUri, const juce::String& label,
                            juce::String& error)
{
    if (! isUri (presetUri))
    {
        error = "not a URI for a preset: '" + presetUri + "' (for example urn:maker:plugin:preset:name)";
        return {};
    }

    if (label.trim().isEmpty())
    {
        error = "a preset needs a name for hosts to list it by";
        return {};
    }

    // "<subject>\n\ta pset:Preset ;\n" and the rest of the statement, unlabelled.
    const auto subjectEnd = hostState.indexOf (">\n");

    // For "<urn:x>\n\ta pset:Preset ;\n", subjectEnd is 6 and the type line must start at 8. A
    // state that already has a label is refused, since inserting another would give the preset
    // two.
    if (! hostState.startsWithChar ('<') || subjectEnd < 0
        || ! hostState.substring (subjectEnd + 2).startsWith (typeLine) || hostState.contains ("rdfs:label")
        || ! hostState.trimEnd().endsWith ("."))
    {
        error = "the host saved the plug-in's state in a form this program does not know:\n" + hostState;
        return {};
    }

    // The rest keeps its own closing full stop, so the inserted label ends with a semicolon to
    // continue the same statement.
    const auto rest = hostState.substring (subjectEnd + 2 + juce::String (typeLine).length()).trimEnd();
    return juce::String (prefixes) + "<" + presetUri + ">\n" + typeLine + "\trdfs:label " + quoted (label) + " ;\n"
           + rest + "\n";
}

bool check (const juce::MemoryBlock& data, juce::String& error)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();
    // The size is tested first, so an empty block's pointer is never read. Bytes that are not text
    // leave `text` empty and fail below with the same error.
    const auto isText = size > 0 && std::memchr (bytes, 0, size) == nullptr
                        && juce::CharPointer_UTF8::isValidString (bytes, (int) size);
    const auto text = isText ? juce::String::fromUTF8 (bytes, (int) size) : juce::String();

    if (! text.contains ("a pset:Preset") && ! text.contains ("<http://lv2plug.in/ns/ext/presets#Preset>"))
    {
        error = "not an LV2 preset (no pset:Preset in it)";
        return false;
    }

    return true;
}
} // namespace Lv2PresetFile
