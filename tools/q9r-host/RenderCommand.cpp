/*
 * Runs a WAV file or a generated signal through the plug-in in blocks and reports RMS levels, the
 * last output frame and, if asked, a WAV of the result. The input is opened first because its
 * sample rate, channel count and length decide how the plug-in is loaded, how much disk space is
 * needed and how the writer is made. During the render one callback fills each block and a second
 * takes the processed one, and both feed a running level, so no whole signal is held here. The
 * report comes last, after the output file has been finished.
 */
#include "Commands.h"
#include "ConfiguredInstance.h"
#include "HostedPlugin.h"
#include "SignalStream.h"
#include "HostingCommandLine.h"

#include <cmath>
#include <vector>

namespace
{
// Longer renders are refused as a mistake in --seconds rather than left to run for days.
constexpr double maximumSeconds = 24.0 * 60.0 * 60.0;

// Running sums for the RMS level of the frames from `from` on.
struct Level
{
    // An absolute frame number in the whole signal, not an offset into a block.
    juce::int64 from = 0;
    // Sum of squared samples over the channels together, in double so that small squares still
    // register in a long sum.
    double sum = 0.0;
    // Counts single samples, so one stereo frame adds 2.
    juce::int64 count = 0;

    // Takes one block whose first frame has the absolute number `start`. It can be called for
    // blocks before, across or after `from`.
    void add (const juce::AudioBuffer<float>& block, int numChannels, juce::int64 start, int numSamples)
    {
        // The clamp handles the three positions of a block. With from = 24000, a 512-frame block
        // at 23552 gives 448, so its last 64 frames count; the next one, at 24064, gives -64,
        // clamped to 0, and counts whole; a block ending before `from` gives 512 and adds nothing.
        const auto first = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, from - start);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = first; i < numSamples; ++i)
                sum += (double) block.getSample (channel, i) * block.getSample (channel, i);

        count += (juce::int64) (numSamples - first) * numChannels;
    }

    // A constant 0.5 gives an RMS of 0.5 and so about -6.02. No counted samples and pure silence
    // both give -200, which keeps the logarithm away from zero and the difference of two levels
    // finite.
    float dbfs() const
    {
        const auto rms = count > 0 ? std::sqrt (sum / (double) count) : 0.0;
        return rms > 0.0 ? (float) (20.0 * std::log10 (rms)) : -200.0f;
    }
};

// The input: the --in file, or the generated signal of --constant or --sine.
std::unique_ptr<SignalStream::Source> openInput (const CommandLine& commandLine, juce::String& error)
{
    const auto rate = commandLine.number ("--rate", HostedPlugin::defaultSampleRate);
    const auto seconds = commandLine.number ("--seconds", 1.0);

    // The rate and the length are checked before a signal is made from them, and also when --in is
    // given.
    if (rate < 8000.0 || rate > 768000.0)
    {
        error = "--rate must be between 8000 and 768000 Hz";
        return {};
    }

    if (seconds <= 0.0 || seconds > maximumSeconds)
    {
        error = "--seconds must be more than 0 and at most " + juce::String (maximumSeconds, 0) + " (24 hours), not "
                + juce::String (commandLine.text ("--seconds"));
        return {};
    }

    // A null result has two meanings, a bad option or no generated signal asked for, so `error`
    // has to be looked at before the pointer.
    auto generated =
        HostingCommandLine::generatedSignal (commandLine, rate, SignalStream::framesIn (seconds, rate), error);

    if (error.isNotEmpty())
        return {};

    if (! commandLine.has ("--in"))
    {
        if (generated == nullptr)
            error = "render needs --in, --constant or --sine";
        return generated;
    }

    if (generated != nullptr)
    {
        error = "render takes one input: --in, --constant or --sine";
        return {};
    }

    // A file brings its own length, so the 24-hour limit is applied again here, in frames at the
    // file's rate: at 48000 Hz that is 4,147,200,000 frames, more than an int holds.
    auto input = SignalStream::openWav (HostingCommandLine::fileOption (commandLine, "--in"), error);

    if (input != nullptr && (double) input->getLength() > maximumSeconds * input->getSampleRate())
    {
        error = "the input is longer than 24 hours";
        return {};
    }

    return input;
}

int render (const CommandLine& commandLine)
{
    // The upper limit below also guarantees that the later casts of the block size to int keep its
    // value.
    const auto block = commandLine.wholeNumber ("--block", HostedPlugin::defaultBlockSize);

    if (block < 1 || block > 65536)
        return fail ("--block must be a whole number from 1 to 65536");

    juce::String error;
    const auto input = openInput (commandLine, error);

    if (input == nullptr)
        return fail (error);

    const auto numChannels = input->getNumChannels();
    const auto length = input->getLength();
    const auto outFile = HostingCommandLine::fileOption (commandLine, "--out");

    // The free space of a device's folder says nothing about the device.
    if (commandLine.has ("--out") && (outFile.existsAsFile() || ! outFile.exists()))
    {
        // Four bytes per sample, without the WAV header: one second of stereo at 48000 Hz needs
        // 384,000 bytes. Working in double avoids integer overflow for long inputs.
        const auto bytesNeeded = (double) length * numChannels * (double) sizeof (float);
        const auto bytesFree = (double) outFile.getParentDirectory().getBytesFreeOnVolume();

        if (bytesNeeded > bytesFree)
            return fail ("cannot write " + juce::String (bytesNeeded / 1.0e6, 1) + " MB of audio to "
                         + outFile.getFullPathName() + ": " + juce::String (bytesFree / 1.0e6, 1) + " MB free there");
    }

    auto instance = ConfiguredInstance::load (commandLine, input->getSampleRate(), (int) block, error);

    if (instance == nullptr)
        return fail (error);

    std::unique_ptr<SignalStream::WavWriter> writer;

    // Created only after the input is open and the plug-in has loaded, because creating the writer
    // removes a file already at that path; an earlier failure leaves it alone.
    if (commandLine.has ("--out"))
    {
        writer = SignalStream::WavWriter::create (outFile, input->getSampleRate(), numChannels, error);
        if (writer == nullptr)
            return fail (error);
    }

    // Levels over the second half, once the compressor has settled.
    Level inputLevel { length / 2 }, outputLevel { length / 2 };
    // Overwritten by each block, so after the render it holds the final frame, one value per
    // channel.
    std::vector<float> lastFrame ((size_t) numChannels);

    HostedPlugin::renderBlocks (
        *instance, numChannels, input->getSampleRate(), (int) block, length,
        [&] (juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples) {
            input->read (buffer, start, numSamples);
            inputLevel.add (buffer, numChannels, start, numSamples);
        },
        [&] (const juce::AudioBuffer<float>& buffer, juce::int64 start, int numSamples) {
            outputLevel.add (buffer, numChannels, start, numSamples);

            // Reading index numSamples - 1 relies on blocks having at least one frame.
            for (int channel = 0; channel < numChannels; ++channel)
                lastFrame[(size_t) channel] = buffer.getSample (channel, numSamples - 1);

            // Without --out there is nothing to write, and true lets the render go on.
            return writer == nullptr || writer->write (buffer, numSamples);
        });

    // A failed write stopped the render; the report is only printed for a
    // file that is complete and in place.
    if (writer != nullptr && ! writer->finish (error))
        return fail (error);

    print ("input  RMS " + juce::String (inputLevel.dbfs(), 2) + " dBFS (second half)");
    print ("output RMS " + juce::String (outputLevel.dbfs(), 2) + " dBFS (second half)");
    // Negative when the plug-in lowers the level: -6.02 in and -9.02 out prints -3.00. Silence in
    // and out gives 0.00, as both sides are -200.
    print ("level change " + juce::String (outputLevel.dbfs() - inputLevel.dbfs(), 2) + " dB");

    // An empty input never reaches the output callback, so there would be no frame to show.
    if (length > 0)
    {
        juce::String frame ("last frame");
        for (const auto sample : lastFrame)
            frame << " " << juce::String (sample, 6);
        print (frame);
    }

    if (writer != nullptr)
        print ("wrote " + outFile.getFullPathName());

    return 0;
}
} // namespace

const Command renderCommand {
    "render",
    "PLUGIN",
    "(--in FILE.wav | --constant L[,R] | --sine HZ[,DBFS]) [--seconds S] [--rate HZ] [--block N]\n"
    "        [--state FILE] [--preset PRESET] [--set NAME=VALUE]... [--out FILE.wav]",
    "run audio through the plug-in block by block and report the level change",
    "  --in FILE.wav              the input, any WAV file\n"
    "  --constant L[,R]           or a constant signal (one value for both channels)\n"
    "  --sine HZ[,DBFS]           or a sine on both channels, peak -6 dBFS unless given\n"
    "  --seconds S                length of a generated input, at most 86400 (default 1)\n"
    "  --rate HZ                  sample rate of a generated input (default 48000)\n"
    "  --block N                  block size the host uses (default 512)\n"
    "  --state FILE               load a state written by save-state first\n"
    "  --preset PRESET            load a preset first (.vstpreset, or .ttl for an LV2)\n"
    "  --set NAME=VALUE           set a parameter (repeatable)\n"
    "  --out FILE.wav             write the output as 32-bit float WAV\n",
    { { "--in" },
      HostingCommandLine::constantOption,
      HostingCommandLine::sineOption,
      { "--seconds", OptionValue::number },
      { "--rate", OptionValue::number },
      { "--block", OptionValue::wholeNumber },
      ConfiguredInstance::stateOption,
      ConfiguredInstance::presetOption,
      ConfiguredInstance::setOption,
      { "--out" } },
    render,
};
