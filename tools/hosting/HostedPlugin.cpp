/*
 * Scans and loads plug-ins, sets their parameters from text and runs audio through them block by
 * block. Both scanning and loading go through one helper that picks the format, so a bundle that
 * lists is loaded by the same route. Parameter assignments are split, matched to a parameter by a
 * simplified name and turned into a normalised value before the plug-in is told. Rendering a whole
 * buffer is a thin layer over the block loop, which prepares and releases the instance itself.
 */
#include "HostedPlugin.h"

#include "CommandLine.h"
#include "Lv2Hosting.h"
#include "XErrors.h"

#include <X11/Xlib.h>

#include <cmath>
#include <optional>

namespace HostedPlugin
{
namespace
{
// Lower-casing comes first because the filter keeps only small letters and digits: "AR-Select"
// becomes "arselect". Names that differ only in case or punctuation therefore count as equal.
juce::String normalisedName (const juce::String& name)
{
    return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
}

// A scan of a bundle or URI, with the format object that made it: JUCE's LV2
// format knows a bundle loaded by its folder only in the object that read it,
// so the same object must create the instance.
struct Scan
{
    // Stays null when the path check fails, so test `found` for entries before using it.
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::OwnedArray<juce::PluginDescription> found;
};

// Fails in two ways: a missing path returns before a format is made, and a scan that lists nothing
// returns with the format set. On success `error` is left as it was.
Scan scanWithFormat (const juce::String& bundleOrUri, juce::String& error)
{
    Scan scan;
    const auto isUri = Lv2Hosting::isPluginUri (bundleOrUri);

    // juce::File expects an absolute path, so a relative one is turned away before a File is built
    // from it.
    if (! isUri && ! (juce::File::isAbsolutePath (bundleOrUri) && juce::File (bundleOrUri).exists()))
    {
        error = "no such bundle: " + bundleOrUri;
        return scan;
    }

    // The plug-in format a bundle or URI is loaded with: its one place to choose.
    const auto isLv2 = Lv2Hosting::namesLv2Plugin (bundleOrUri);
    scan.format = isLv2 ? Lv2Hosting::makeFormat() : std::make_unique<juce::VST3PluginFormat>();
    // A URI must reach the format unchanged; only a path is normalised through juce::File.
    const auto identifier = isUri ? bundleOrUri : juce::File (bundleOrUri).getFullPathName();
    scan.format->findAllTypesForFile (scan.found, identifier);

    if (scan.found.isEmpty())
        error = isLv2 ? Lv2Hosting::notFound (*scan.format, identifier)
                      : "not a loadable " + scan.format->getName() + " bundle: " + identifier;

    return scan;
}
} // namespace

juce::OwnedArray<juce::PluginDescription> scan (const juce::String& bundleOrUri, juce::String& error)
{
    // Only the descriptions leave; the format object that made them is destroyed at the end of
    // this statement.
    return std::move (scanWithFormat (bundleOrUri, error).found);
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundleOrUri, double sampleRate, int blockSize,
                                                 juce::String& error)
{
    const auto scanned = scanWithFormat (bundleOrUri, error);

    // This check has to precede the use of `scanned.format`, which may be null when nothing was
    // found.
    if (scanned.found.isEmpty())
        return {};

    auto instance =
        scanned.format->createInstanceFromDescription (*scanned.found.getFirst(), sampleRate, blockSize, error);

    // A reason given by the format is kept; the general message fills in only when there is none.
    if (instance == nullptr && error.isEmpty())
        error = "the bundle's plug-in could not be instantiated";

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    const auto wanted = normalisedName (name);

    // With several matching names, the first in the instance's parameter order wins.
    for (auto* parameter : instance.getParameters())
        if (normalisedName (parameter->getName (256)) == wanted)
            return parameter;

    return nullptr;
}

namespace
{
// A stepped parameter with at most this many steps is set by its value texts
// ("Manual", "On"); any other by a number within its range.
constexpr int maximumListedSteps = 64;

// The texts a stepped parameter shows, one per step; empty for a continuous one.
juce::StringArray valueTexts (juce::AudioProcessorParameter& parameter)
{
    juce::StringArray texts;

    // Fewer than two steps would make `last` zero or less and break the division below. Stepped
    // parameters above the limit also return empty and are then treated as numbers.
    if (! parameter.isDiscrete() || parameter.getNumSteps() < 2 || parameter.getNumSteps() > maximumListedSteps)
        return texts;

    const auto last = parameter.getNumSteps() - 1;
    // Steps are spread evenly over 0 to 1: with three steps the texts are read at 0, 0.5 and 1.
    for (int step = 0; step <= last; ++step)
        texts.add (parameter.getText ((float) step / (float) last, 64));

    return texts;
}

// The normalised value for a value text, or std::nullopt with a message that
// names the parameter and what it takes.
std::optional<float> valueForText (juce::AudioProcessorParameter& parameter, const juce::String& text,
                                   juce::String& error)
{
    const auto name = parameter.getName (256);
    const auto wanted = text.trim();

    if (const auto texts = valueTexts (parameter); ! texts.isEmpty())
    {
        // The match ignores case but otherwise needs the whole text.
        const auto index = texts.indexOf (wanted, true);

        if (index < 0)
        {
            error = "'" + text + "' is not a value of " + name + " (one of: " + texts.joinIntoString (", ") + ")";
            return std::nullopt;
        }

        // Inverts the spacing used by valueTexts: index 1 of three texts gives 1 / 2 = 0.5. At
        // least two texts are present here, so the divisor is not zero.
        return (float) index / (float) (texts.size() - 1);
    }

    // A number, optionally followed by the parameter's unit label.
    auto number = wanted;
    const auto unit = parameter.getLabel().trim();
    // With the label "dB", both "-20 dB" and "-20dB" become "-20".
    if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
        number = number.dropLastCharacters (unit.length()).trim();

    // The limits are the plug-in's own texts at both ends, read as numbers, so the check works in
    // displayed units and with displayed rounding.
    const auto lowest = parameter.getText (0.0f, 64).getDoubleValue();
    const auto highest = parameter.getText (1.0f, 64).getDoubleValue();
    const auto range = parameter.getText (0.0f, 64) + " to " + parameter.getText (1.0f, 64)
                       + (unit.isNotEmpty() ? " " + unit : juce::String());

    const auto value = CommandLine::parseNumber (number.toStdString());

    if (! value)
    {
        error = "'" + text + "' is not a number; " + name + " takes " + range;
        return std::nullopt;
    }

    // The smaller and larger end are sorted out here because a parameter may show its higher
    // number at 0. Both ends are themselves accepted.
    if (*value < juce::jmin (lowest, highest) || *value > juce::jmax (lowest, highest))
    {
        error = "'" + text + "' is out of range; " + name + " takes " + range;
        return std::nullopt;
    }

    // The plug-in maps the number to 0..1, so a skewed or logarithmic range needs no knowledge
    // here.
    return parameter.getValueForText (number);
}
} // namespace

bool setParameter (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text,
                   juce::String& error)
{
    auto* parameter = findParameter (instance, name);

    if (parameter == nullptr)
    {
        // Listing the names the instance does have lets the user correct a typing error from the
        // message alone.
        juce::StringArray known;
        for (auto* p : instance.getParameters())
            known.add (p->getName (256));

        error = "unknown parameter '" + name + "' (known: " + known.joinIntoString (", ") + ")";
        return false;
    }

    const auto value = valueForText (*parameter, text, error);

    if (! value)
        return false;

    parameter->setValueNotifyingHost (*value);
    return true;
}

bool setParameters (juce::AudioPluginInstance& instance, const juce::StringArray& assignments, juce::String& error)
{
    // Assignments take effect in order and stop at the first failure; those already applied are
    // not undone.
    for (const auto& assignment : assignments)
    {
        if (! assignment.containsChar ('='))
        {
            error = "expected name=value, got '" + assignment + "'";
            return false;
        }

        // The split is at the first '=', so "a=b=c" gives the name "a" and the text "b=c".
        if (! setParameter (instance, assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                            assignment.fromFirstOccurrenceOf ("=", false, false).trim(), error))
            return false;
    }

    return true;
}

bool renderBlocks (
    juce::AudioPluginInstance& instance, int numChannels, double sampleRate, int blockSize, juce::int64 length,
    const std::function<void (juce::AudioBuffer<float>& block, juce::int64 start, int numSamples)>& fill,
    const std::function<bool (const juce::AudioBuffer<float>& block, juce::int64 start, int numSamples)>& take)
{
    // The instance is configured as stereo in and out below, so even mono input needs a block with
    // two channels.
    juce::AudioBuffer<float> block (juce::jmax (2, numChannels), blockSize);
    juce::MidiBuffer midi;
    auto complete = true;

    // The channel layout, rate and block size are set before prepareToPlay, so the plug-in
    // prepares for the blocks it will get.
    instance.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        // The last block may be short: 1000 frames at a block size of 512 run as 512 and then 488.
        // The minimum is taken in 64 bits before narrowing.
        const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, length - start);
        block.setSize (block.getNumChannels(), numSamples, false, false, true);
        // The block still holds the previous output, and `fill` may leave channels unwritten, so
        // it is cleared to make those silent.
        block.clear();
        fill (block, start, numSamples);

        midi.clear();
        instance.processBlock (block, midi);

        if (! take (block, start, numSamples))
        {
            complete = false;
            break;
        }
    }

    // Reached after an early stop as well, so each prepareToPlay here is paired with a release.
    instance.releaseResources();
    return complete;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                 double sampleRate, int blockSize)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

    renderBlocks (
        instance, input.getNumChannels(), sampleRate, blockSize, input.getNumSamples(),
        [&] (juce::AudioBuffer<float>& block, juce::int64 start, int numSamples) {
            // A mono input fills channel 0 only; channel 1 stays silent from the clearing in
            // renderBlocks.
            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, input, channel, (int) start, numSamples);
        },
        [&] (const juce::AudioBuffer<float>& block, juce::int64 start, int numSamples) {
            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                output.copyFrom (channel, (int) start, block, channel, 0, numSamples);
            // Never stops early, which is why the result of renderBlocks can be ignored.
            return true;
        });

    return output;
}

void pumpMessages (int milliseconds)
{
    // Blocks the caller while messages are dispatched, and must be called on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void prepareX11()
{
    // Xlib wants this before any other Xlib call in a threaded program, so it stays ahead of the
    // error handler.
    XInitThreads();
    XErrors::ignoreXErrors();
}
} // namespace HostedPlugin
