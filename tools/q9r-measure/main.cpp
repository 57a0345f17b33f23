// q9r-measure: measures what the plug-in does to test signals, for the manual,
// and prints the figures as CSV (to standard output, or to --out FILE):
//
//   q9r-measure BUNDLE --what static [--from DBFS] [--to DBFS] [--step DB] [--seconds S]
//   q9r-measure BUNDLE --what gain [--ratios R,R,...]
//   q9r-measure BUNDLE --what burst [--quiet DBFS] [--loud DBFS] [--burst-seconds S]
//                      [--tail-seconds S] [--window-ms MS]
//   q9r-measure BUNDLE --what spectrum [--sine HZ,DBFS] [--seconds S] [--fft N]
//   q9r-measure BUNDLE --what delay [--frequencies HZ,HZ,...]
//
// each with [--rate HZ] [--block N] [--set NAME=VALUE]... [--out FILE.csv].
// Gain reduction is read from a pilot on the right channel (see
// Measurements.h), which only holds for a compressor whose channels share one
// gain, as Q9R's do.

#include "AtomicFileStream.h"
#include "HostedPlugin.h"
#include "Measurements.h"
#include "HostingCommandLine.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
using Kind = juce::String (*) (juce::AudioPluginInstance&, const Measurements::Setup&, const CommandLine&,
                               juce::String& error);

juce::String row (std::initializer_list<double> values, int decimals)
{
    juce::StringArray cells;
    for (auto value : values)
        cells.add (juce::String (value, decimals));
    return cells.joinIntoString (",");
}

// A number as it is usually written: "2", "2.5".
juce::String plainNumber (double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

juce::String measureStatic (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                            const CommandLine& commandLine, juce::String& error)
{
    const auto from = commandLine.number ("--from", -60.0);
    const auto to = commandLine.number ("--to", 0.0);
    const auto step = commandLine.number ("--step", 1.0);
    const auto seconds = commandLine.number ("--seconds", 1.0);

    if (step <= 0.0 || to < from || seconds <= 0.0)
    {
        error = "static needs --from at most --to, and a --step and --seconds above 0";
        return {};
    }

    juce::String csv ("input_dbfs,output_dbfs,gain_reduction_db\n");
    for (const auto& point : Measurements::staticCurve (instance, setup, from, to, step, seconds))
        csv << row ({ point.inputDbfs, point.outputDbfs, point.gainReductionDb }, 3) << "\n";
    return csv;
}

// The gain at the ratio as set, or one row per ratio of --ratios.
juce::String measureGain (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                          const CommandLine& commandLine, juce::String& error)
{
    if (! commandLine.has ("--ratios"))
        return "gain_db\n" + juce::String (Measurements::gainWithoutReductionDb (instance, setup), 3) + "\n";

    juce::String csv ("ratio,gain_db\n");

    for (const auto ratio : commandLine.numbers ("--ratios"))
    {
        if (! HostedPlugin::setParameter (instance, "Ratio", plainNumber (ratio), error))
            return {};

        HostedPlugin::pumpMessages (50);
        csv << plainNumber (ratio) << "," << juce::String (Measurements::gainWithoutReductionDb (instance, setup), 3)
            << "\n";
    }

    return csv;
}

juce::String measureBurst (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                           const CommandLine& commandLine, juce::String& error)
{
    Measurements::Burst burst;
    burst.quietDbfs = commandLine.number ("--quiet", burst.quietDbfs);
    burst.loudDbfs = commandLine.number ("--loud", burst.loudDbfs);
    burst.burstSeconds = commandLine.number ("--burst-seconds", burst.burstSeconds);
    burst.tailSeconds = commandLine.number ("--tail-seconds", burst.tailSeconds);
    burst.windowMs = commandLine.number ("--window-ms", burst.windowMs);

    if (burst.burstSeconds <= 0.0 || burst.tailSeconds < 0.0 || burst.windowMs <= 0.0)
    {
        error = "burst needs --burst-seconds and --window-ms above 0 and --tail-seconds not below 0";
        return {};
    }

    juce::String csv ("time_ms,gain_reduction_db\n");
    for (const auto& point : Measurements::burstTrace (instance, setup, burst))
        csv << juce::String (point.timeMs, 1) << "," << juce::String (point.gainReductionDb, 3) << "\n";
    return csv;
}

juce::String measureSpectrum (juce::AudioPluginInstance& instance, const Measurements::Setup& setup,
                              const CommandLine& commandLine, juce::String& error)
{
    const auto tone = HostingCommandLine::sine (commandLine, { 9000.0, -3.0f }, setup.sampleRate, error);
    const auto fftSize = commandLine.wholeNumber ("--fft", 16384);
    const auto seconds = commandLine.number ("--seconds", 1.0);

    if (! tone)
        return {};

    // The analysed stretch must be a power of two long and fit in the render.
    if (seconds <= 0.0 || fftSize < 16 || fftSize > (long long) (seconds * setup.sampleRate)
        || ! juce::isPowerOfTwo (fftSize))
    {
        error = "spectrum needs an --fft size that is a power of two from 16 up to the frames in --seconds";
        return {};
    }

    juce::String csv ("frequency_hz,level_dbfs\n");
    for (const auto& point :
         Measurements::outputSpectrum (instance, setup, tone->frequencyHz, tone->peakDbfs, seconds, (int) fftSize))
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
                           const CommandLine& commandLine, juce::String& error)
{
    auto frequencies = commandLine.numbers ("--frequencies");
    if (frequencies.empty())
        frequencies = { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 20000 };

    constexpr double quietDbfs = -30.0;
    constexpr double seconds = 0.5;
    constexpr double trackingStepHz = 250.0;

    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        if (frequencies[i] <= (i > 0 ? frequencies[i - 1] : 0.0) || frequencies[i] >= setup.sampleRate * 0.5)
        {
            error = "delay needs --frequencies that rise from above 0 and stay below half the sample rate";
            return {};
        }
    }

    auto phaseInMode = [&] (const char* oversampling, double frequency, int& latency) {
        HostedPlugin::setParameter (instance, "Oversampling x4", oversampling, error);
        const auto phase = Measurements::outputPhase (instance, setup, frequency, quietDbfs, seconds);
        latency = instance.getLatencySamples();
        return phase;
    };

    int latency1x = 0, latency4x = 0;
    double previousDelay = 0.0;
    double previousFrequency = 0.0;

    auto delayAt = [&] (double frequency) {
        const auto lag = phaseInMode ("Off", frequency, latency1x) - phaseInMode ("On", frequency, latency4x);
        const auto period = setup.sampleRate / frequency;
        auto delay = lag / juce::MathConstants<double>::twoPi * period;
        delay += period * std::round ((previousDelay - delay) / period);
        previousDelay = delay;
        previousFrequency = frequency;
        return delay;
    };

    juce::String csv ("frequency_hz,delay_samples,reported_latency_1x,reported_latency_4x\n");

    for (const auto frequency : frequencies)
    {
        for (auto between = previousFrequency + trackingStepHz; between < frequency; between += trackingStepHz)
            delayAt (between);

        const auto delay = delayAt (frequency);
        csv << juce::String (frequency, 0) << "," << juce::String (delay, 2) << "," << latency1x << "," << latency4x
            << "\n";
    }

    return csv;
}

struct KindEntry
{
    const char* name;
    Kind measure;
    std::vector<const char*> options; // the options of this kind; the others are refused with it
};

const std::vector<KindEntry> kinds {
    { "static", measureStatic, { "--from", "--to", "--step", "--seconds" } },
    { "gain", measureGain, { "--ratios" } },
    { "burst", measureBurst, { "--quiet", "--loud", "--burst-seconds", "--tail-seconds", "--window-ms" } },
    { "spectrum", measureSpectrum, { "--sine", "--seconds", "--fft" } },
    { "delay", measureDelay, { "--frequencies" } },
};

const KindEntry* findKind (const std::string& name)
{
    for (const auto& kind : kinds)
        if (name == kind.name)
            return &kind;
    return nullptr;
}

// The first option given that belongs to another kind, or empty.
std::string optionOfAnotherKind (const CommandLine& commandLine, const KindEntry& chosen)
{
    for (const auto& kind : kinds)
        for (const auto* option : kind.options)
            if (commandLine.has (option)
                && std::find_if (chosen.options.begin(), chosen.options.end(), [option] (const char* own) {
                       return std::string (own) == option;
                   }) == chosen.options.end())
                return option;
    return {};
}

int measure (const CommandLine& commandLine)
{
    const auto* kind = findKind (commandLine.text ("--what"));

    if (kind == nullptr)
        return fail ("--what must be static, gain, burst, spectrum or delay");

    if (const auto other = optionOfAnotherKind (commandLine, *kind); ! other.empty())
        return fail (other + " does not apply to --what " + kind->name);

    Measurements::Setup setup;
    setup.sampleRate = commandLine.number ("--rate", HostedPlugin::defaultSampleRate);
    setup.blockSize = (int) commandLine.wholeNumber ("--block", HostedPlugin::defaultBlockSize);

    if (setup.sampleRate < 8000.0 || setup.sampleRate > 768000.0)
        return fail ("--rate must be between 8000 and 768000 Hz");

    if (setup.blockSize < 1 || setup.blockSize > 65536)
        return fail ("--block must be a whole number from 1 to 65536");

    juce::StringArray assignments;
    for (const auto& assignment : commandLine.all ("--set"))
        assignments.add (juce::String (assignment));

    juce::String error;
    auto instance =
        HostedPlugin::load (HostingCommandLine::bundle (commandLine), setup.sampleRate, setup.blockSize, error);

    if (instance == nullptr || ! HostedPlugin::setParameters (*instance, assignments, error))
        return fail (error);

    HostedPlugin::pumpMessages (50);
    const auto csv = kind->measure (*instance, setup, commandLine, error);

    if (csv.isEmpty())
        return fail (error);

    if (! commandLine.has ("--out"))
    {
        std::cout << csv;
        return 0;
    }

    if (! AtomicFiles::write (HostingCommandLine::fileOption (commandLine, "--out"), csv, error))
        return fail (error);

    return 0;
}

const Command measureCommand {
    nullptr,
    "BUNDLE",
    "--what static|gain|burst|spectrum|delay [OPTION VALUE]... [--set NAME=VALUE]... [--out FILE.csv]",
    "measure what the plug-in does, for the manual, and print the figures as CSV",
    "  --what KIND                static, gain, burst, spectrum or delay\n"
    "  static:    [--from DBFS] [--to DBFS] [--step DB] [--seconds S]\n"
    "  gain:      [--ratios R,R,...] (one row per ratio; the ratio as set without it)\n"
    "  burst:     [--quiet DBFS] [--loud DBFS] [--burst-seconds S] [--tail-seconds S] [--window-ms MS]\n"
    "  spectrum:  [--sine HZ,DBFS] [--seconds S] [--fft N]\n"
    "  delay:     [--frequencies HZ,HZ,...] (rising, below half the rate; set a high threshold)\n"
    "  --rate HZ                  sample rate (default 48000)\n"
    "  --block N                  block size the host uses (default 512)\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n"
    "  --out FILE.csv             write the CSV to a file instead of standard output\n",
    { { "--what" },
      { "--from", OptionValue::number },
      { "--to", OptionValue::number },
      { "--step", OptionValue::number },
      { "--seconds", OptionValue::number },
      { "--ratios", OptionValue::numberList, 64 },
      { "--quiet", OptionValue::number },
      { "--loud", OptionValue::number },
      { "--burst-seconds", OptionValue::number },
      { "--tail-seconds", OptionValue::number },
      { "--window-ms", OptionValue::number },
      HostingCommandLine::sineOption,
      { "--fft", OptionValue::wholeNumber },
      { "--frequencies", OptionValue::numberList, 64 },
      { "--rate", OptionValue::number },
      { "--block", OptionValue::wholeNumber },
      { "--set", OptionValue::assignment },
      { "--out" } },
    measure,
};
} // namespace

int main (int argc, char** argv)
{
    return CommandLineProgram::run (measureCommand, CommandLineProgram::arguments (argc, argv, 1),
                                    HostingCommandLine::start);
}
