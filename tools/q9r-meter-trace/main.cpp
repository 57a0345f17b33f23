// q9r-meter-trace: runs the compressor on a tone that jumps from quiet to loud
// and back, and records what the plug-in's own editor shows: the numeric
// readout after each of the editor's refresh ticks, and the needle of its
// meter after each of the meter's ticks. The ticks are called in step with a
// clock simulated from the audio, at the editor's and the meter's intervals,
// so every run prints the same CSV: one row per tick, with both values as
// they stand after it.
//
//   q9r-meter-trace [--set PARAMETER-ID=VALUE]... [--quiet DBFS] [--loud DBFS] [--step S] [--hold S]
//                   [--length S] [--out FILE.csv]
//
// Parameter values are plain values ("ratio=4", "threshold=-30", "arMode=0").

#include "AtomicFile.h"
#include "CommandLine.h"
#include "editor/Q9RAudioProcessorEditor.h"
#include "meter/AnalogGrMeter.h"
#include "processor/Q9RAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr double editorRefreshMs = Q9RAudioProcessorEditor::refreshIntervalMs;
constexpr double meterTickMs = AnalogGrMeter::tickIntervalMs;
constexpr double toneHz = 1000.0;

struct Settings
{
    std::map<juce::String, float> parameters;
    double quietDbfs = -40.0;
    double loudDbfs = -6.0;
    double stepSeconds = 0.1;
    double holdSeconds = 1.0;
    double lengthSeconds = 2.5;
};

// The settings of the command line; false with the reason in `error` for a
// value that is not a number or a length that is not above 0.
bool readSettings (const CommandLine& commandLine, Settings& settings, juce::String& error)
{
    settings.quietDbfs = commandLine.number ("--quiet", settings.quietDbfs);
    settings.loudDbfs = commandLine.number ("--loud", settings.loudDbfs);
    settings.stepSeconds = commandLine.number ("--step", settings.stepSeconds);
    settings.holdSeconds = commandLine.number ("--hold", settings.holdSeconds);
    settings.lengthSeconds = commandLine.number ("--length", settings.lengthSeconds);

    if (settings.stepSeconds < 0.0 || settings.holdSeconds <= 0.0 || settings.lengthSeconds <= 0.0)
    {
        error = "--hold and --length must be above 0 and --step not below 0";
        return false;
    }

    for (const auto& assignment : commandLine.all ("--set"))
    {
        const auto equals = assignment.find ('=');
        const auto value = CommandLine::parseNumber (assignment.substr (equals + 1));

        if (! value)
        {
            error = "--set takes PARAMETER-ID=NUMBER, not '" + assignment + "'";
            return false;
        }

        settings.parameters[juce::String (assignment.substr (0, equals)).trim()] = (float) *value;
    }

    return true;
}

bool applyParameters (Q9RAudioProcessor& processor, const Settings& settings, juce::String& error)
{
    for (const auto& [id, value] : settings.parameters)
    {
        auto* parameter = processor.parameters.getParameter (id);

        if (parameter == nullptr)
        {
            error = "unknown parameter '" + id + "'";
            return false;
        }

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    return true;
}

float toneSample (const Settings& settings, long index)
{
    const auto seconds = (double) index / sampleRate;
    const auto loud = seconds >= settings.stepSeconds && seconds < settings.stepSeconds + settings.holdSeconds;
    const auto amplitude = juce::Decibels::decibelsToGain (loud ? settings.loudDbfs : settings.quietDbfs);
    return (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * toneHz * seconds));
}

int trace (const CommandLine& commandLine)
{
    Settings settings;
    juce::String error;
    Q9RAudioProcessor processor;

    if (! readSettings (commandLine, settings, error) || ! applyParameters (processor, settings, error))
        return fail (error);

    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The editor's timers are never dispatched here: its refresh and its
    // meter's ticks are called in step with the simulated clock instead.
    Q9RAudioProcessorEditor editor (processor);
    auto* meter = dynamic_cast<AnalogGrMeter*> (editor.findChildWithID ("grMeter"));
    auto* readout = dynamic_cast<juce::Label*> (editor.findChildWithID ("grValueLabel"));

    if (meter == nullptr || readout == nullptr)
        return fail ("the editor has no meter or readout");

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    double nextRefreshMs = editorRefreshMs;
    double nextTickMs = meterTickMs;
    const auto totalBlocks = (long) std::ceil (settings.lengthSeconds * sampleRate / blockSize);

    juce::String csv ("time_ms,readout_db,needle_db\n");

    for (long blockIndex = 0; blockIndex < totalBlocks; ++blockIndex)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = toneSample (settings, blockIndex * blockSize + i);
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }

        processor.processBlock (block, midi);
        const auto nowMs = (double) ((blockIndex + 1) * blockSize) * 1000.0 / sampleRate;

        // Both timers fire in time order; when both are due at once, the
        // refresh goes first.
        while (std::min (nextRefreshMs, nextTickMs) <= nowMs)
        {
            const auto eventMs = std::min (nextRefreshMs, nextTickMs);

            if (nextRefreshMs <= nextTickMs)
            {
                editor.timerCallback();
                nextRefreshMs += editorRefreshMs;
            }
            else
            {
                meter->timerCallback();
                nextTickMs += meterTickMs;
            }

            // The readout shows "GR: <dB> dB".
            const auto readoutDb = readout->getText().fromFirstOccurrenceOf ("GR: ", false, false).getFloatValue();
            csv << juce::String (eventMs - settings.stepSeconds * 1000.0, 1) << "," << juce::String (readoutDb, 2)
                << "," << juce::String (meter->getDisplayedDb(), 3) << "\n";
        }
    }

    processor.releaseResources();

    if (! commandLine.has ("--out"))
    {
        std::cout << csv;
        return 0;
    }

    const auto utf8 = csv.toStdString();
    std::string reason;

    if (! writeFileAtomically (commandLine.text ("--out"), utf8.data(), utf8.size(), reason))
        return fail (reason);

    return 0;
}

const Command traceCommand {
    nullptr,
    nullptr,
    "[--set PARAMETER-ID=VALUE]... [--quiet DBFS] [--loud DBFS] [--step S] [--hold S] [--length S]\n"
    "        [--out FILE.csv]",
    "record the meter's needle and readout after a step in gain reduction, as CSV",
    "  --set PARAMETER-ID=VALUE   a parameter by its ID and plain value (\"ratio=4\", \"arMode=0\"; repeatable)\n"
    "  --quiet DBFS               level of the quiet tone (default -40)\n"
    "  --loud DBFS                level of the loud tone (default -6)\n"
    "  --step S                   when the loud tone starts (default 0.1)\n"
    "  --hold S                   how long it lasts (default 1)\n"
    "  --length S                 length of the trace (default 2.5)\n"
    "  --out FILE.csv             write the CSV to a file instead of standard output\n",
    { { "--set", OptionValue::assignment },
      { "--quiet", OptionValue::number },
      { "--loud", OptionValue::number },
      { "--step", OptionValue::number },
      { "--hold", OptionValue::number },
      { "--length", OptionValue::number },
      { "--out" } },
    trace,
};

// The processor runs inside an initialised JUCE environment, as in a host.
int start (const Command& command, const CommandLine& commandLine)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return command.run (commandLine);
}
} // namespace

int main (int argc, char** argv)
{
    return CommandLineProgram::run (traceCommand, CommandLineProgram::arguments (argc, argv, 1), start);
}
