/*
 * Runs one of several measurements on a hosted plug-in and delivers the result as CSV, on standard
 * output or in a file. The kind is looked up before anything is loaded, so a wrong name costs no
 * plug-in start. The chosen function receives the configured instance, the shared rate and block
 * size, and the raw option texts, from which it reads its own settings. An empty string from it
 * means invalid options, which works because a valid result has at least a header line.
 */
#include "MeasureCommand.h"

#include "HostedPlugin.h"
#include "Measurements.h"

#include <cmath>
#include <functional>
#include <iostream>

namespace MeasureCommand
{
namespace
{
using Options = std::map<juce::String, juce::String>;

int fail (const juce::String& message)
{
    std::cerr << "q9r-host: " << message << std::endl;
    return 1;
}

juce::String option (const Options& options, const char* name, const juce::String& fallback)
{
    const auto found = options.find (name);
    return found != options.end() ? found->second : fallback;
}

double number (const Options& options, const char* name, double fallback)
{
    // The fallback takes the same route through text as a given value. getDoubleValue reads text
    // that does not start with a number as 0, which checks such as `step <= 0.0` then refuse.
    return option (options, name, juce::String (fallback)).getDoubleValue();
}

// Joins values into one CSV line with fixed decimals: -20, -14.5 and 2 with three decimals give
// "-20.000,-14.500,2.000".
juce::String row (std::initializer_list<double> values, int decimals)
{
    juce::StringArray cells;
    for (auto value : values)
        cells.add (juce::String (value, decimals));
    return cells.joinIntoString (",");
}

juce::String measureStatic (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                            const Options& options)
{
    const auto from = number (options, "--from", -60.0);
    const auto to = number (options, "--to", 0.0);
    const auto step = number (options, "--step", 1.0);
    const auto seconds = number (options, "--seconds", 1.0);

    // Equal `from` and `to` are allowed and ask for a single level; a step of zero or less could
    // not lead from one to the other.
    if (step <= 0.0 || to < from || seconds <= 0.0)
        return {};

    juce::String csv ("input_dbfs,output_dbfs,gain_reduction_db\n");
    const auto curve = Measurements::staticCurve (instance, setup, from, to, step, seconds);
    for (const auto& point : curve)
        csv << row ({ point.inputDbfs, point.outputDbfs, point.gainReductionDb }, 3) << "\n";
    return csv;
}

juce::String measureGain (juce::AudioPluginInstance& instance, const Measurements::Setup& setup, const Options&)
{
    return "gain_db\n" + juce::String (Measurements::gainWithoutReductionDb (instance, setup), 3) + "\n";
}

juce::String measureBurst (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                           const Options& options)
{
    Measurements::Burst burst;
    // Each field serves as its own fallback, so the defaults are kept in Measurements::Burst
    // alone.
    burst.quietDbfs = number (options, "--quiet", burst.quietDbfs);
    burst.loudDbfs = number (options, "--loud", burst.loudDbfs);
    burst.burstSeconds = number (options, "--burst-seconds", burst.burstSeconds);
    burst.tailSeconds = number (options, "--tail-seconds", burst.tailSeconds);
    burst.windowMs = number (options, "--window-ms", burst.windowMs);

    // The tail may be zero, unlike the burst and the window, which need some length.
    if (burst.burstSeconds <= 0.0 || burst.tailSeconds < 0.0 || burst.windowMs <= 0.0)
        return {};

    juce::String csv ("time_ms,gain_reduction_db\n");
    for (const auto& point : Measurements::burstTrace (instance, setup, burst))
        csv << juce::String (point.timeMs, 1) << "," << juce::String (point.gainReductionDb, 3) << "\n";
    return csv;
}

juce::String measureSpectrum (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                              const Options& options)
{
    const auto sine = juce::StringArray::fromTokens (option (options, "--sine", "9000,-3"), ",", "");
    const auto fftSize = option (options, "--fft", "16384").getIntValue();
    // With the default 16384 points, 1 second at 48000 Hz offers 48000 samples and passes the
    // check below, while 0.25 seconds offers 12000 and is refused.
    const auto seconds = number (options, "--seconds", 1.0);

    // The analysed stretch must be a power of two long and fit in the render.
    if (fftSize < 16 || ! juce::isPowerOfTwo (fftSize) || fftSize > (int) (seconds * setup.sampleRate))
        return {};

    juce::String csv ("frequency_hz,level_dbfs\n");
    for (const auto& point :
         Measurements::outputSpectrum (instance, setup, sine[0].getDoubleValue(),
                                       sine.size() > 1 ? sine[1].getDoubleValue() : -3.0, seconds, fftSize))
        csv << juce::String (point.frequencyHz, 2) << "," << juce::String (point.levelDbfs, 2) << "\n";
    return csv;
}

// The delay the oversampled mode adds, from the phase difference of the two
// modes' outputs for a quiet sine. The phase difference only gives the delay
// modulo one period, so frequencies are walked upwards from a low one, where
// the delay is far below half a period, in steps small enough that it moves by
// much less than half a period per step; each reading is unwrapped to the
// delay nearest the previous one.
juce::String measureDelay (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                           const Options& options)
{
    const auto requested = juce::StringArray::fromTokens (
        option (options, "--frequencies", "50,100,200,500,1000,2000,5000,10000,15000,20000"), ",", "");
    constexpr double quietDbfs = -30.0;
    constexpr double seconds = 0.5;
    constexpr double trackingStepHz = 250.0;
    juce::String error;

    // Switches the mode, measures, and only then reads the latency, so the figure belongs to the
    // mode just rendered.
    auto phaseInMode = [&] (const char* oversampling, double frequency, int& latency) {
        HostedPlugin::setParameter (instance, "Oversampling x4", oversampling, error);
        const auto phase = Measurements::outputPhase (instance, setup, frequency, quietDbfs, seconds);
        latency = instance.getLatencySamples();
        return phase;
    };

    int latency1x = 0, latency4x = 0;
    // Starting from zero means the first reading is taken as the delay nearest to none, which
    // holds while the true delay is under half a period: 480 samples at 50 Hz and a 48000 Hz rate.
    double previousDelay = 0.0;
    double previousFrequency = 0.0;

    auto delayAt = [&] (double frequency) {
        const auto lag = phaseInMode ("Off", frequency, latency1x) - phaseInMode ("On", frequency, latency4x);
        const auto period = setup.sampleRate / frequency;
        auto delay = lag / juce::MathConstants<double>::twoPi * period;
        // Adds the whole periods the phase cannot show. At 1000 Hz and a 48000 Hz rate a period is
        // 48 samples; a reading of 12 after a previous delay of 58 gives round(46 / 48) = 1, so
        // the delay becomes 60.
        delay += period * std::round ((previousDelay - delay) / period);
        previousDelay = delay;
        previousFrequency = frequency;
        return delay;
    };

    juce::String csv ("frequency_hz,delay_samples,reported_latency_1x,reported_latency_4x\n");

    for (const auto& text : requested)
    {
        const auto frequency = text.getDoubleValue();

        // The walk only goes upwards, so the requested frequencies must rise strictly and stay
        // below half the sample rate. As the previous frequency starts at zero, this also refuses
        // zero and negative ones.
        if (frequency <= previousFrequency || frequency >= setup.sampleRate * 0.5)
            return {};

        // These readings are not written out; they only move previousDelay along. Between 500 and
        // 1000 Hz there is one, at 750, since 1000 itself is measured below. The loop keeps its
        // own counter because delayAt changes previousFrequency.
        for (auto between = previousFrequency + trackingStepHz; between < frequency; between += trackingStepHz)
            delayAt (between);

        // Must run before the row is built, because it also fills in the two latencies.
        const auto delay = delayAt (frequency);
        csv << juce::String (frequency, 0) << "," << juce::String (delay, 2) << "," << latency1x << "," << latency4x
            << "\n";
    }

    return csv;
}
} // namespace

int run (const juce::File& bundle, const Options& options, const juce::StringArray& assignments)
{
    const std::map<juce::String,
                   std::function<juce::String (juce::AudioPluginInstance&, const Measurements::Setup&, const Options&)>>
        kinds {
            { "static", measureStatic },     { "gain", measureGain },   { "burst", measureBurst },
            { "spectrum", measureSpectrum }, { "delay", measureDelay },
        };

    // A missing --what looks up an empty name, which is not in the table, and so ends in the same
    // message as an unknown one.
    const auto kind = kinds.find (option (options, "--what", {}));

    if (kind == kinds.end())
        return fail ("measure needs --what static, gain, burst, spectrum or delay");

    Measurements::Setup setup;
    setup.sampleRate = number (options, "--rate", setup.sampleRate);
    setup.blockSize = option (options, "--block", juce::String (setup.blockSize)).getIntValue();

    if (setup.sampleRate <= 0.0 || setup.blockSize <= 0)
        return fail ("--rate and --block must be positive");

    juce::String error;
    auto instance = HostedPlugin::load (bundle, setup.sampleRate, setup.blockSize, error);

    // The null test comes first, so the instance is dereferenced only when it exists; either
    // failure has left its reason in `error`.
    if (instance == nullptr || ! HostedPlugin::setParameters (*instance, assignments, error))
        return fail (error);

    // Lets messages queued by loading and setting parameters be handled before the measurement
    // starts.
    HostedPlugin::pumpMessages (50);
    const auto csv = kind->second (*instance, setup, options);

    if (csv.isEmpty())
        return fail ("invalid measurement options");

    if (option (options, "--out", {}).isEmpty())
    {
        std::cout << csv;
        return 0;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (option (options, "--out", {}));

    // The arguments select UTF-8 without a byte order mark and plain "\n" line ends, so the file's
    // line ends do not vary by platform.
    if (! file.replaceWithText (csv, false, false, "\n"))
        return fail ("cannot write " + file.getFullPathName());

    return 0;
}
} // namespace MeasureCommand
