#include "ParameterAccess.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
const char* const allIds[] = { ParamIds::ratio,  ParamIds::threshold,  ParamIds::attack,        ParamIds::release,
                               ParamIds::arMode, ParamIds::outputGain, ParamIds::oversamplingX4 };

using ParameterAccess::plainValue;
using ParameterAccess::setPlain;

std::vector<float> allValues (Q9RAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* id : allIds)
        values.push_back (plainValue (processor, id));
    return values;
}

juce::MemoryBlock saved (Q9RAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::uint32_t readUint32 (const juce::MemoryBlock& block, size_t offset)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t> (static_cast<std::uint8_t> (block[offset + i])) << (8 * i);
    return value;
}

// A state block framed as the plug-in writes it, around arbitrary text bytes.
juce::MemoryBlock frame (const std::string& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.size());
    out.write (xmlText.data(), xmlText.size());
    out.writeByte (0);
    out.flush();
    return block;
}

juce::String savedText (Q9RAudioProcessor& processor)
{
    const auto block = saved (processor);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

void load (Q9RAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

TEST (SavedState, FreshInstanceBlockLayout)
{
    Q9RAudioProcessor processor;
    const auto block = saved (processor);

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (static_cast<const char*> (block.getData()), 4), "VC2!");
    EXPECT_EQ (readUint32 (block, 4), block.getSize() - 9);
    EXPECT_EQ (block[block.getSize() - 1], 0);

    EXPECT_EQ (savedText (processor),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"
               "<PARAM id=\"arMode\" value=\"2.0\"/><PARAM id=\"attack\" value=\"5.0\"/>"
               "<PARAM id=\"outputGain\" value=\"0.0\"/><PARAM id=\"oversamplingX4\" value=\"0.0\"/>"
               "<PARAM id=\"ratio\" value=\"6.0\"/><PARAM id=\"release\" value=\"5.0\"/>"
               "<PARAM id=\"threshold\" value=\"0.0\"/></PARAMETERS>");
}

TEST (SavedState, RoundTripRestoresEveryParameter)
{
    Q9RAudioProcessor source;
    const std::pair<const char*, float> changes[] = {
        { ParamIds::ratio, 3.25f },         { ParamIds::threshold, -17.5f }, { ParamIds::attack, 1.23f },
        { ParamIds::release, 9.87f },       { ParamIds::arMode, 0.0f },      { ParamIds::outputGain, -6.5f },
        { ParamIds::oversamplingX4, 1.0f },
    };
    for (const auto& [id, value] : changes)
        setPlain (source, id, value);

    const auto block = saved (source);

    Q9RAudioProcessor destination;
    load (destination, block);

    for (const auto& [id, value] : changes)
        EXPECT_NEAR (plainValue (destination, id), value, 1.0e-5f) << id;
}

TEST (SavedState, MalformedBlocksChangeNothing)
{
    Q9RAudioProcessor reference;
    setPlain (reference, ParamIds::ratio, 9.0f);
    const auto good = saved (reference);

    auto badMagic = good;
    badMagic[0] = 'X';

    auto zeroLength = good;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    auto negativeLength = good;
    std::memset (static_cast<char*> (negativeLength.getData()) + 4, 0xff, 4);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", badMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "not xml", frame ("this is not <xml") },
        { "unclosed element", frame ("<PARAMETERS><PARAM id=\"ratio\" value=\"9\">") },
        { "numeric reference cut off by the end",
          frame ("<PARAMETERS><PARAM id=\"ratio\" value=\"9\"/></PARAMETERS>&#x1F") },
        { "invalid UTF-8", frame ("<PARAMETERS><PARAM id=\"ratio\" value=\"9\"/></PARAMETERS>\xf0") },
    };

    for (const auto& [name, block] : cases)
    {
        Q9RAudioProcessor processor;
        const auto before = allValues (processor);
        load (processor, block);
        EXPECT_EQ (allValues (processor), before) << name;
    }

    Q9RAudioProcessor processor;
    const auto before = allValues (processor);
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (allValues (processor), before);
}

TEST (SavedState, LengthFieldLargerThanDataIsTolerated)
{
    Q9RAudioProcessor source;
    setPlain (source, ParamIds::ratio, 8.0f);
    auto block = saved (source);
    const std::uint8_t huge[] = { 0xff, 0xff, 0x00, 0x00 };
    std::memcpy (static_cast<char*> (block.getData()) + 4, huge, 4);

    Q9RAudioProcessor destination;
    load (destination, block);
    EXPECT_FLOAT_EQ (plainValue (destination, ParamIds::ratio), 8.0f);
}

TEST (SavedState, LoadRules)
{
    {
        SCOPED_TRACE ("another root name loads and is written back");
        Q9RAudioProcessor processor;
        load (processor, frame ("<OTHER><PARAM id=\"ratio\" value=\"3.0\"/></OTHER>"));
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::ratio), 3.0f);
        EXPECT_TRUE (savedText (processor).contains ("<OTHER>"));
    }
    {
        SCOPED_TRACE ("a missing child keeps the value; a child without value resets to default");
        Q9RAudioProcessor processor;
        setPlain (processor, ParamIds::ratio, 9.0f);
        setPlain (processor, ParamIds::attack, 1.0f);
        load (processor, frame ("<PARAMETERS><PARAM id=\"attack\"/></PARAMETERS>"));
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::ratio), 9.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::attack), 5.0f);

        // The bound child keeps its place; the others follow in identifier order.
        EXPECT_TRUE (savedText (processor).contains ("<PARAMETERS><PARAM id=\"attack\" value=\"5.0\"/>"
                                                     "<PARAM id=\"arMode\" value=\"2.0\"/><PARAM id=\"outputGain\""))
            << savedText (processor);
        EXPECT_TRUE (savedText (processor).contains ("<PARAM id=\"ratio\" value=\"9.0\"/>")) << savedText (processor);
    }
    {
        SCOPED_TRACE ("values are clamped and snapped");
        Q9RAudioProcessor processor;
        load (processor, frame ("<PARAMETERS><PARAM id=\"ratio\" value=\"50\"/><PARAM id=\"arMode\" value=\"1.6\"/>"
                                "<PARAM id=\"threshold\" value=\"nonsense\"/></PARAMETERS>"));
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::ratio), 10.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::arMode), 2.0f);
        EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::threshold), 0.0f);
    }
    {
        SCOPED_TRACE ("unknown children survive the next save");
        Q9RAudioProcessor processor;
        load (processor,
              frame ("<PARAMETERS><PARAM id=\"futureKnob\" value=\"1.0\"/><NOTE text=\"keep me\"/></PARAMETERS>"));
        const auto text = savedText (processor);
        EXPECT_TRUE (text.contains ("futureKnob"));
        EXPECT_TRUE (text.contains ("keep me"));
        EXPECT_TRUE (text.contains ("id=\"ratio\""));
    }
}

// Saved states are outside input: a preset file or a damaged project. Loading
// any byte sequence must leave every parameter finite and inside its range.
TEST (SavedState, SurvivesMutatedBlocks)
{
    Q9RAudioProcessor a;
    Q9RAudioProcessor b;
    setPlain (b, ParamIds::ratio, 3.0f);
    setPlain (b, ParamIds::oversamplingX4, 1.0f);
    const juce::MemoryBlock seeds[] = {
        saved (a), saved (b), frame ("<A><B><C x=\"&amp;&#65;&#x10FFFF;\"/><![CDATA[ ]]><!-- c --></B></A>")
    };

    std::mt19937 random (20261213);
    Q9RAudioProcessor processor;

    for (int iteration = 0; iteration < 100000; ++iteration)
    {
        auto block = seeds[random() % std::size (seeds)];
        auto* bytes = static_cast<std::uint8_t*> (block.getData());

        switch (random() % 5)
        {
            case 0: block.setSize (random() % (block.getSize() + 1)); break;
            case 1:
                for (int flips = 1 + (int) (random() % 8); --flips >= 0;)
                    bytes[random() % block.getSize()] ^= (std::uint8_t) (1u << (random() % 8));
                break;
            case 2:
            {
                const auto& other = seeds[random() % std::size (seeds)];
                const auto cut = random() % block.getSize();
                const auto from = random() % other.getSize();
                block.setSize (cut);
                block.append (static_cast<const char*> (other.getData()) + from, other.getSize() - from);
                break;
            }
            case 3:
                for (int i = 4; i < 8; ++i)
                    bytes[i] = (std::uint8_t) random();
                break;
            default:
                for (size_t i = 8 + random() % 8; i < block.getSize(); i += 1 + random() % 16)
                    bytes[i] = (std::uint8_t) random();
                break;
        }

        // Load from an exactly sized heap copy so any overread is caught by
        // the address sanitizer build.
        std::vector<std::uint8_t> exact (static_cast<const std::uint8_t*> (block.getData()),
                                         static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
        processor.setStateInformation (exact.data(), (int) exact.size());

        for (auto* id : allIds)
        {
            const auto range = processor.parameters.getParameter (id)->getNormalisableRange();
            const auto value = plainValue (processor, id);
            ASSERT_TRUE (std::isfinite (value)) << id << " at iteration " << iteration;
            ASSERT_GE (value, range.start) << id << " at iteration " << iteration;
            ASSERT_LE (value, range.end) << id << " at iteration " << iteration;
        }
    }

    EXPECT_GT (saved (processor).getSize(), 9u);
}

TEST (SavedState, DeeplyNestedDocumentDoesNotCrash)
{
    juce::String text;
    constexpr int depth = 200000;
    text.preallocateBytes (depth * 8);
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";

    Q9RAudioProcessor processor;
    setPlain (processor, ParamIds::ratio, 7.0f);
    load (processor, frame (text.toStdString()));
    EXPECT_FLOAT_EQ (plainValue (processor, ParamIds::ratio), 7.0f);
}
} // namespace
