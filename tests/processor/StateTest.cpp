#include "HangWatchdog.h"
#include "HungReaderTexts.h"
#include "ParameterAccess.h"
#include "StateMutator.h"
#include "processor/ParamIds.h"
#include "processor/Q9RAudioProcessor.h"
#include "processor/StateXmlSubset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

bool allWithinRange (Q9RAudioProcessor& processor)
{
    for (auto* id : allIds)
    {
        const auto range = processor.parameters.getParameter (id)->getNormalisableRange();
        const auto value = plainValue (processor, id);
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return false;
    }
    return true;
}

// The "value" texts that the next save writes for the seven parameters all
// read as finite numbers, so loading that save gives finite values. (A loaded
// text is kept as it came when it reads as a finite number, "3abc" as 3, as
// are unknown attributes and children.)
bool savedParameterValuesAreFinite (Q9RAudioProcessor& processor)
{
    const auto state = processor.parameters.copyState();

    for (const auto& child : state)
        if (processor.parameters.getParameter (child.getProperty ("id").toString()) != nullptr
            && child.hasProperty ("value") && ! std::isfinite (static_cast<float> (child.getProperty ("value"))))
            return false;

    return true;
}

std::string environmentOr (const char* name, const char* fallback)
{
    const auto* value = std::getenv (name);
    return value != nullptr && *value != 0 ? value : fallback;
}

// Saved states are outside input: a preset file or a damaged project. Loading
// any byte sequence must end within the time limit and leave every parameter
// finite and inside its range, and the next save must not write a parameter
// value that reads as no finite number.
//
// The test command runs a fixed set of seeds. For a longer campaign set
// Q9R_FUZZ_SECONDS (run fresh seeds, counting up from Q9R_FUZZ_SEED, until the
// time is up), Q9R_FUZZ_FAILURES (the folder that receives failing inputs) and
// Q9R_FUZZ_LOAD_LIMIT_MS (the longest a single load may take).
TEST (SavedState, SurvivesMutatedBlocks)
{
    Q9RAudioProcessor a;
    Q9RAudioProcessor b;
    setPlain (b, ParamIds::ratio, 3.0f);
    setPlain (b, ParamIds::oversamplingX4, 1.0f);
    const std::vector<std::string> texts {
        savedText (a).toStdString(),
        savedText (b).toStdString(),
        "<A><B><C x=\"&amp;&#65;&#x10FFFF;\"/><![CDATA[ ]]><!-- c --></B></A>",
        "<?xml version=\"1.0\"?>\n<A>\n  <?B?>/A>",
    };

    const auto firstSeed = static_cast<std::uint32_t> (std::stoul (environmentOr ("Q9R_FUZZ_SEED", "20261213")));
    const auto campaignSeconds = std::stod (environmentOr ("Q9R_FUZZ_SECONDS", "0"));
    HangWatchdog watchdog (std::chrono::milliseconds (std::stoi (environmentOr ("Q9R_FUZZ_LOAD_LIMIT_MS", "1000"))),
                           environmentOr ("Q9R_FUZZ_FAILURES", ""), "state");

    constexpr int fixedSeeds = 4;
    constexpr int loadsPerSeed = 25000;
    const auto start = std::chrono::steady_clock::now();
    const auto timeLeft = [&] {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() < campaignSeconds;
    };

    Q9RAudioProcessor processor;
    auto seed = firstSeed;

    for (int round = 0; campaignSeconds > 0 ? timeLeft() : round < fixedSeeds; ++round, ++seed)
    {
        StateMutator mutator (seed);

        for (int load = 0; load < loadsPerSeed; ++load)
        {
            const auto block = mutator.next (texts);
            bool valid = true;

            watchdog.run (block.data(), block.size(), [&] {
                processor.setStateInformation (block.data(), (int) block.size());
                valid = allWithinRange (processor);

                if (valid && load % 16 == 0)
                    valid = savedParameterValuesAreFinite (processor);

                if (! valid)
                    watchdog.saveArmedInput ("invalid");
            });

            ASSERT_TRUE (valid) << "seed " << seed << ", load " << load;
        }
    }

    std::printf ("%zu loads, seeds %u to %u\n", watchdog.numCompletedCalls(), firstSeed, seed - 1);
    EXPECT_GT (saved (processor).getSize(), 9u);
}

// A processing instruction followed by content that runs to the end of the
// text once sent the framework's XML reader into an endless loop. The block
// that was found, and variants of it at other depths, with other names and
// other unterminated content, are refused at once and change nothing.
TEST (SavedState, BlocksThatHungTheReaderAreRefused)
{
    std::vector<juce::MemoryBlock> blocks { juce::MemoryBlock (HungReaderTexts::foundBlock,
                                                               sizeof (HungReaderTexts::foundBlock)) };

    for (const auto* text : HungReaderTexts::variants)
        blocks.push_back (frame (text));

    HangWatchdog watchdog (std::chrono::seconds (1), {}, "hung-reader-variant");
    Q9RAudioProcessor processor;
    setPlain (processor, ParamIds::ratio, 9.0f);
    setPlain (processor, ParamIds::outputGain, -3.0f);
    const auto before = allValues (processor);

    for (const auto& block : blocks)
    {
        watchdog.run (block.getData(), block.getSize(), [&] { load (processor, block); });
        EXPECT_EQ (allValues (processor), before) << block.toString();
    }
}

// Every state the plug-in writes passes the check and loads back to the
// same values: each parameter swept over its whole grid.
TEST (SavedState, EveryWrittenStateLoadsBack)
{
    Q9RAudioProcessor source;
    Q9RAudioProcessor destination;
    setPlain (destination, ParamIds::ratio, 9.99f);

    for (auto* id : allIds)
    {
        auto* p = source.parameters.getParameter (id);
        const auto range = p->getNormalisableRange();
        const auto steps = juce::roundToInt ((range.end - range.start) / range.interval);

        for (int step = 0; step <= steps; ++step)
        {
            setPlain (source, id, range.start + range.interval * (float) step);
            const auto block = saved (source);
            const auto* text = static_cast<const char*> (block.getData()) + 8;
            ASSERT_TRUE (StateXmlSubset::accepts (text, block.getSize() - 9)) << text;

            load (destination, block);
            ASSERT_EQ (allValues (destination), allValues (source)) << id << " step " << step;
        }
    }

    // The framework's default, indented multi-line form of the same tree, as
    // another version might write it, loads as well.
    setPlain (source, ParamIds::ratio, 3.33f);
    const auto indented = source.parameters.copyState().createXml()->toString();
    ASSERT_TRUE (indented.contains ("\n  <PARAM")) << indented;
    load (destination, frame (indented.toStdString()));
    EXPECT_EQ (allValues (destination), allValues (source));
}

// A value that is not a finite number is not taken: the parameter keeps its
// value and the next save writes that value, not the bad text.
TEST (SavedState, NonFiniteValuesAreNotTaken)
{
    for (const auto* bad : { "nan", "NaN", "inf", "-inf", "1e999", "1e39" })
    {
        SCOPED_TRACE (bad);
        Q9RAudioProcessor processor;
        setPlain (processor, ParamIds::ratio, 3.5f);
        setPlain (processor, ParamIds::outputGain, 24.0f);
        const auto before = allValues (processor);

        load (processor, frame (std::string ("<PARAMETERS><PARAM id=\"ratio\" value=\"") + bad
                                + "\"/><PARAM id=\"outputGain\" value=\"" + bad + "\"/></PARAMETERS>"));
        EXPECT_EQ (allValues (processor), before);

        const auto text = savedText (processor);
        EXPECT_TRUE (text.contains ("<PARAM id=\"ratio\" value=\"3.5\"/>")) << text;
        EXPECT_TRUE (text.contains ("<PARAM id=\"outputGain\" value=\"24.0\"/>")) << text;
    }
}

// The watchdog ends a run whose call spins, and leaves its input behind.
TEST (HangWatchdogDeathTest, EndsTheRunAndSavesTheInputOfAHungCall)
{
    // A process started afresh, since this one has JUCE's threads; a fork
    // under a user-mode emulator, which cannot start an arm64 program afresh.
    testing::GTEST_FLAG (death_test_style) = std::getenv ("Q9R_EMULATED") != nullptr ? "fast" : "threadsafe";
    // A fixed folder: the death test runs in a process of its own.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("hang-watchdog-test");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto path = folder.getFullPathName().toStdString();

    EXPECT_EXIT (
        {
            HangWatchdog watchdog (std::chrono::milliseconds (100), path, "spin");
            const char input[] = "<A><?B?>/A>";
            watchdog.run (input, sizeof (input) - 1, [] {
                for (volatile bool spinning = true; spinning;)
                    ;
            });
        },
        testing::ExitedWithCode (EXIT_FAILURE), "hang");

    EXPECT_EQ (folder.getChildFile ("spin-hang-0.bin").loadFileAsString(), "<A><?B?>/A>");
    folder.deleteRecursively();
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
