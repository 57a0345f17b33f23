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

    if (textLength > 0 && ! nestingDepthWithinLimit (bytes + 8, bytes + 8 + textLength))
        return;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes))
        parameters.replaceState (withUnnamedParametersKept (juce::ValueTree::fromXml (*xml), parameters));
}
} // namespace PluginState
