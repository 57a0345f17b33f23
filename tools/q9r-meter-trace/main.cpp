// q9r-meter-trace: runs the compressor on a tone that jumps from quiet to loud
// and back, and records what the editor would show: the numeric readout, as
// the editor's 33 ms refresh reads the processor's gain reduction, and the
// needle, as the meter's own 16 ms ticks move it towards that value. One CSV
// row per refresh or tick, with both values as they stand after it. Time is
// simulated from the audio clock, so every run prints the same CSV.
//
//   q9r-meter-trace [PARAMETER-ID=VALUE]... [quiet=DBFS] [loud=DBFS] [step=S] [hold=S] [length=S]
//
// Parameter values are plain values ("ratio=4", "threshold=-30", "arMode=0").

#include "meter/AnalogGrMeter.h"
#include "processor/Q9RAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr double editorRefreshMs = 33.0;
constexpr double meterTickMs = 16.0;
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

bool parse (int argc, char** argv, Settings& settings)
{
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto name = argument.upToFirstOccurrenceOf ("=", false, false);
        const auto value = argument.fromFirstOccurrenceOf ("=", false, false);

        if (! argument.containsChar ('=') || value.isEmpty())
            return false;

        if (name == "quiet")
            settings.quietDbfs = value.getDoubleValue();
        else if (name == "loud")
            settings.loudDbfs = value.getDoubleValue();
        else if (name == "step")
            settings.stepSeconds = value.getDoubleValue();
        else if (name == "hold")
            settings.holdSeconds = value.getDoubleValue();
        else if (name == "length")
            settings.lengthSeconds = value.getDoubleValue();
        else
            settings.parameters[name] = value.getFloatValue();
    }

    return true;
}

bool applyParameters (Q9RAudioProcessor& processor, const Settings& settings)
{
    for (const auto& [id, value] : settings.parameters)
    {
        auto* parameter = processor.parameters.getParameter (id);

        if (parameter == nullptr)
        {
            std::cerr << "q9r-meter-trace: unknown parameter '" << id << "'" << std::endl;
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
} // namespace

int main (int argc, char** argv)
{
    Settings settings;

    if (! parse (argc, argv, settings))
    {
        std::cerr << "usage: q9r-meter-trace [PARAMETER-ID=VALUE]... [quiet=DBFS] [loud=DBFS] [step=S] [hold=S] "
                     "[length=S]"
                  << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Q9RAudioProcessor processor;

    if (! applyParameters (processor, settings))
        return 1;

    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The meter's timer is never dispatched here: its ticks are called in step
    // with the simulated clock instead.
    AnalogGrMeter meter;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    float readoutDb = 0.0f;
    double nextRefreshMs = editorRefreshMs;
    double nextTickMs = meterTickMs;
    const auto totalBlocks = (long) std::ceil (settings.lengthSeconds * sampleRate / blockSize);

    std::cout << "time_ms,readout_db,needle_db\n";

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
                const auto gr = processor.gainReductionDb.load();
                meter.setGainReductionDb (juce::jlimit (-20.0f, 0.0f, gr));
                readoutDb = juce::String (gr, 2).getFloatValue();
                nextRefreshMs += editorRefreshMs;
            }
            else
            {
                meter.timerCallback();
                nextTickMs += meterTickMs;
            }

            std::cout << juce::String (eventMs - settings.stepSeconds * 1000.0, 1) << "," << juce::String (readoutDb, 2)
                      << "," << juce::String (meter.getDisplayedDb(), 3) << "\n";
        }
    }

    processor.releaseResources();
    return 0;
}
