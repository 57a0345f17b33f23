#include "PluginState.h"

#include <cstring>

namespace PluginState
{
namespace
{
// The framework's XML reader and value trees recurse once per nesting level, so
// a crafted state with a very deep element tree would overflow the stack. Our
// own states nest two levels deep; anything beyond this is refused.
constexpr int maximumNestingDepth = 256;

bool startsWith (const char* text, const char* end, const char* prefix)
{
    for (; *prefix != 0; ++prefix, ++text)
        if (text == end || *text != *prefix)
            return false;
    return true;
}

const char* skipPast (const char* text, const char* end, const char* terminator)
{
    for (; text != end; ++text)
        if (startsWith (text, end, terminator))
            return text + std::strlen (terminator);
    return end;
}

// Counts element nesting over the raw text. Comments, CDATA sections and
// declarations are skipped; anything odd only makes the count larger.
bool nestingDepthWithinLimit (const char* text, const char* end)
{
    int depth = 0;

    while (text != end)
    {
        if (*text != '<')
        {
            if (*text == '/' && text + 1 != end && text[1] == '>')
                --depth;
            ++text;
            continue;
        }

        if (startsWith (text, end, "<!--"))
        {
            text = skipPast (text, end, "-->");
        }
        else if (startsWith (text, end, "<![CDATA["))
        {
            text = skipPast (text, end, "]]>");
        }
        else if (startsWith (text, end, "<?") || startsWith (text, end, "<!"))
        {
            text = skipPast (text, end, ">");
        }
        else if (startsWith (text, end, "</"))
        {
            --depth;
            text += 2;
        }
        else
        {
            if (++depth > maximumNestingDepth)
                return false;
            ++text;
        }
    }

    return true;
}
// Every entity reference must end with a semicolon: the framework's XML reader
// steps past the end of the text after a numeric reference cut off by it.
bool entitiesAreTerminated (const char* text, const char* end)
{
    const char* lastAmpersand = nullptr;
    const char* lastSemicolon = nullptr;

    for (; text != end && *text != 0; ++text)
    {
        if (*text == '&')
            lastAmpersand = text;
        else if (*text == ';')
            lastSemicolon = text;
    }

    return lastAmpersand == nullptr || (lastSemicolon != nullptr && lastSemicolon > lastAmpersand);
}

// Strict UTF-8: every lead byte is followed by exactly its continuation bytes.
// The framework's reader skips a lead byte's continuation bytes without
// checking them, so a broken sequence could carry it past the end of the text.
bool isStrictUtf8 (const unsigned char* text, const unsigned char* end)
{
    while (text != end)
    {
        const auto lead = *text++;
        int continuationBytes = 0;

        if (lead < 0x80)
            continue;
        if (lead >= 0xc2 && lead <= 0xdf)
            continuationBytes = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
            continuationBytes = 2;
        else if (lead >= 0xf0 && lead <= 0xf4)
            continuationBytes = 3;
        else
            return false;

        for (; continuationBytes > 0; --continuationBytes, ++text)
            if (text == end || (*text & 0xc0) != 0x80)
                return false;
    }

    return true;
}

// The framework's XML reader trusts its input in a few places where a crafted
// state could make it read past the end of the text or recurse until the stack
// runs out. Text that could do so is refused; none of it is well-formed XML
// that this plug-in would write.
bool isSafeToParse (const char* text, int length)
{
    const auto* unsignedText = reinterpret_cast<const unsigned char*> (text);

    if (! isStrictUtf8 (unsignedText, unsignedText + length))
        return false;

    return entitiesAreTerminated (text, text + length) && nestingDepthWithinLimit (text, text + length);
}

// The parameter tree gives a parameter that the loaded state does not name a
// new child without a value, which resets it to its default. A state that
// leaves a parameter out keeps that parameter's current value instead: the
// missing children are appended here, in identifier order, with the values
// they hold now.
juce::ValueTree withUnnamedParametersKept (juce::ValueTree state, juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray ids;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->paramID);
    ids.sort (false);

    for (const auto& id : ids)
    {
        if (state.getChildWithProperty ("id", id).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", (double) parameters.getRawParameterValue (id)->load(), nullptr);
        state.appendChild (child, nullptr);
    }

    return state;
}
} // namespace

void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void read (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto textLength = juce::jmin (sizeInBytes - 8, declaredLength);

    if (textLength > 0 && ! isSafeToParse (bytes + 8, textLength))
        return;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes))
        parameters.replaceState (withUnnamedParametersKept (juce::ValueTree::fromXml (*xml), parameters));
}
} // namespace PluginState
