#include "Commands.h"
#include "ConfiguredInstance.h"
#include "HostedPlugin.h"
#include "SignalStream.h"

#include <cmath>
#include <vector>

namespace
{
// Longer renders are refused as a mistake in --seconds rather than left to run for days.
constexpr double maximumSeconds = 24.0 * 60.0 * 60.0;

// Running sums for the RMS level of the frames from `from` on.
struct Level
{
    juce::int64 from = 0;
    double sum = 0.0;
    juce::int64 count = 0;

    void add (const juce::AudioBuffer<float>& block, int numChannels, juce::int64 start, int numSamples)
    {
        const auto first = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, from - start);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = first; i < numSamples; ++i)
                sum += (double) block.getSample (channel, i) * block.getSample (channel, i);

        count += (juce::int64) (numSamples - first) * numChannels;
    }

    float dbfs() const
    {
        const auto rms = count > 0 ? std::sqrt (sum / (double) count) : 0.0;
        return rms > 0.0 ? (float) (20.0 * std::log10 (rms)) : -200.0f;
    }
};

int render (const CommandLine& commandLine)
{
    juce::String error;
    const auto rate = commandLine.numberOption ("--rate", 48000.0, error);
    const auto block = commandLine.numberOption ("--block", 512.0, error);
    const auto seconds = commandLine.numberOption ("--seconds", 1.0, error);

    if (! rate || ! block || ! seconds || ! commandLine.checkNumberList ("--constant", 2, error)
        || ! commandLine.checkNumberList ("--sine", 2, error))
        return fail (error);

    if (*rate < 8000.0 || *rate > 768000.0)
        return fail ("--rate must be between 8000 and 768000 Hz");

    if (*block < 1.0 || *block > 65536.0 || std::floor (*block) < *block)
        return fail ("--block must be a whole number from 1 to 65536");

    if (*seconds <= 0.0 || *seconds > maximumSeconds)
        return fail ("--seconds must be more than 0 and at most " + juce::String (maximumSeconds, 0)
                     + " (24 hours), not " + commandLine.option ("--seconds"));

    std::unique_ptr<SignalStream::Source> input;

    if (commandLine.has ("--in"))
    {
        input = SignalStream::openWav (commandLine.fileOption ("--in"), error);
        if (input == nullptr)
            return fail (error);

        if ((double) input->getLength() > maximumSeconds * input->getSampleRate())
            return fail ("the input is longer than 24 hours");
    }
    else
    {
        input = SignalStream::generated (commandLine.option ("--constant"), commandLine.option ("--sine"), *rate,
                                         (juce::int64) std::llround (*rate * *seconds));
        if (input == nullptr)
            return fail ("render needs --in, --constant or --sine");
    }

    const auto numChannels = input->getNumChannels();
    const auto length = input->getLength();
    std::unique_ptr<SignalStream::WavWriter> writer;

    if (commandLine.has ("--out"))
    {
        const auto outFile = commandLine.fileOption ("--out");
        const auto bytesNeeded = (double) length * numChannels * (double) sizeof (float);
        const auto bytesFree = (double) outFile.getParentDirectory().getBytesFreeOnVolume();

        if (bytesNeeded > bytesFree)
            return fail ("cannot write " + juce::String (bytesNeeded / 1.0e6, 1) + " MB of audio to "
                         + outFile.getFullPathName() + ": " + juce::String (bytesFree / 1.0e6, 1) + " MB free there");
    }

    auto instance = ConfiguredInstance::load (commandLine, input->getSampleRate(), (int) *block, error);

    if (instance == nullptr)
        return fail (error);

    if (commandLine.has ("--out"))
    {
        writer = SignalStream::WavWriter::create (commandLine.fileOption ("--out"), input->getSampleRate(), numChannels,
                                                  error);
        if (writer == nullptr)
            return fail (error);
    }

    // Levels over the second half, once the compressor has settled.
    Level inputLevel { length / 2 }, outputLevel { length / 2 };
    std::vector<float> lastFrame ((size_t) numChannels);

    const auto complete = HostedPlugin::renderBlocks (
        *instance, numChannels, input->getSampleRate(), (int) *block, length,
        [&] (juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples) {
            input->read (buffer, start, numSamples);
            inputLevel.add (buffer, numChannels, start, numSamples);
        },
        [&] (const juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples) {
            outputLevel.add (buffer, numChannels, start, numSamples);

            for (int channel = 0; channel < numChannels; ++channel)
                lastFrame[(size_t) channel] = buffer.getSample (channel, numSamples - 1);

            return writer == nullptr || writer->write (buffer, numSamples);
        });

    if (! complete)
        return fail ("writing " + commandLine.fileOption ("--out").getFullPathName() + " failed");

    print ("input  RMS " + juce::String (inputLevel.dbfs(), 2) + " dBFS (second half)");
    print ("output RMS " + juce::String (outputLevel.dbfs(), 2) + " dBFS (second half)");
    print ("level change " + juce::String (outputLevel.dbfs() - inputLevel.dbfs(), 2) + " dB");

    if (length > 0)
    {
        juce::String frame ("last frame");
        for (const auto sample : lastFrame)
            frame << " " << juce::String (sample, 6);
        print (frame);
    }

    if (writer != nullptr)
    {
        writer.reset(); // completes the file's header
        print ("wrote " + commandLine.fileOption ("--out").getFullPathName());
    }

    return 0;
}
} // namespace

const Command renderCommand {
    "render",
    "(--in FILE.wav | --constant L[,R] | --sine HZ[,DBFS]) [--seconds S] [--rate HZ] [--block N]\n"
    "        [--state FILE] [--preset FILE.vstpreset] [--set NAME=VALUE]... [--out FILE.wav]",
    "run audio through the plug-in block by block and report the level change",
    "  --in FILE.wav              the input, any WAV file\n"
    "  --constant L[,R]           or a constant signal (one value for both channels)\n"
    "  --sine HZ[,DBFS]           or a sine on both channels, peak -6 dBFS unless given\n"
    "  --seconds S                length of a generated input, at most 86400 (default 1)\n"
    "  --rate HZ                  sample rate of a generated input (default 48000)\n"
    "  --block N                  block size the host uses (default 512)\n"
    "  --state FILE               load a state written by save-state first\n"
    "  --preset FILE.vstpreset    load a VST3 preset first\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n"
    "  --out FILE.wav             write the output as 32-bit float WAV\n",
    { "--in", "--constant", "--sine", "--seconds", "--rate", "--block", "--state", "--preset", "--set", "--out" },
    render,
};
