/*
 * Supplies audio frames by position, from a WAV file or computed on request, and writes WAV files
 * that appear under their final name only when finished. A reader asks a Source for its channels,
 * rate and length, then reads ranges by start frame, so no read position is shared between calls.
 * Writing goes in a fixed order: create(), write() for each block, then finish(), which closes the
 * writer before committing the file.
 */
#include "SignalStream.h"

#include "AtomicFileStream.h"

#include <cmath>

namespace SignalStream
{
namespace
{
class WavSource final : public Source
{
public:
    explicit WavSource (std::unique_ptr<juce::AudioFormatReader> readerToUse)
        : reader (std::move (readerToUse))
    {}

    int getNumChannels() const override { return (int) reader->numChannels; }
    double getSampleRate() const override { return reader->sampleRate; }
    juce::int64 getLength() const override { return reader->lengthInSamples; }

    void read (juce::AudioBuffer<float>& block, juce::int64 start, int numSamples) override
    {
        // The 0 is the position in `block` and `start` the position in the file. JUCE fills frames
        // beyond the file's end with silence.
        reader->read (&block, 0, numSamples, start, true, true);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
};

// Two channels, each `level` times a shape: 1 for a constant, the sine of the
// frame's phase for a tone.
class GeneratedSource final : public Source
{
public:
    GeneratedSource (float leftIn, float rightIn, double frequencyIn, double sampleRateIn, juce::int64 lengthIn)
        : left (leftIn),
          right (rightIn),
          frequency (frequencyIn),
          rate (sampleRateIn),
          length (lengthIn)
    {}

    int getNumChannels() const override { return 2; }
    double getSampleRate() const override { return rate; }
    juce::int64 getLength() const override { return length; }

    void read (juce::AudioBuffer<float>& block, juce::int64 start, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The phase comes from the absolute frame in double precision, so it does not jump
            // between blocks: 1000 Hz at 48000 Hz reaches its peak at frame 12, a quarter turn,
            // wherever a block starts. A frequency of zero selects the constant shape.
            const auto shape =
                frequency > 0.0
                    ? (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) (start + i) / rate)
                    : 1.0f;
            block.setSample (0, i, left * shape);
            block.setSample (1, i, right * shape);
        }
    }

private:
    float left, right;
    double frequency, rate;
    juce::int64 length;
};
} // namespace

std::unique_ptr<Source> openWav (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return {};
    }

    juce::WavAudioFormat wav;
    // The reader takes over the stream, and `true` has JUCE delete it when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return {};
    }

    if (reader->numChannels < 1 || reader->sampleRate <= 0.0)
    {
        error = "unsupported WAV layout: " + file.getFullPathName();
        return {};
    }

    return std::make_unique<WavSource> (std::move (reader));
}

std::unique_ptr<Source> constant (float left, float right, double sampleRate, juce::int64 length)
{
    return std::make_unique<GeneratedSource> (left, right, 0.0, sampleRate, length);
}

std::unique_ptr<Source> sine (double frequencyHz, float peakDbfs, double sampleRate, juce::int64 length)
{
    // The floor is far below JUCE's default of -100 dB, so a level such as -120 dBFS gives
    // 0.000001 rather than silence.
    const auto amplitude = juce::Decibels::decibelsToGain (peakDbfs, -1000.0f);
    return std::make_unique<GeneratedSource> (amplitude, amplitude, frequencyHz, sampleRate, length);
}

juce::int64 framesIn (double seconds, double sampleRate)
{
    // Rounds to the nearest frame: 0.0001 s at 48000 Hz is 4.8, so 5 frames.
    return (juce::int64) std::llround (seconds * sampleRate);
}

juce::AudioBuffer<float> readAll (Source& source)
{
    // The length is narrowed to int, so the source's frame count must fit one.
    juce::AudioBuffer<float> samples (source.getNumChannels(), (int) source.getLength());
    source.read (samples, 0, samples.getNumSamples());
    return samples;
}

std::unique_ptr<WavWriter> WavWriter::create (const juce::File& file, double sampleRate, int numChannels,
                                              juce::String& error)
{
    std::unique_ptr<WavWriter> wavWriter (new WavWriter (file));
    std::string reason;

    if (! wavWriter->file.open (reason))
    {
        error = reason;
        return {};
    }

    auto stream = std::make_unique<AtomicFileStream> (wavWriter->file);
    juce::WavAudioFormat wav;
    // JUCE takes the stream over only when it returns a writer, so `stream` keeps ownership until
    // then. On failure it is destroyed before `wavWriter`, whose file it refers to. 32 bits makes
    // JUCE write float samples.
    wavWriter->writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (wavWriter->writer == nullptr)
    {
        error = "cannot write a WAV file of " + juce::String (numChannels) + " channels at " + juce::String (sampleRate)
                + " Hz to " + file.getFullPathName();
        return {};
    }

    stream.release(); // the writer owns the stream
    return wavWriter;
}

// Only stores the path; create() opens the file, so that a failure can be reported.
WavWriter::WavWriter (const juce::File& fileToWrite)
    : file (fileToWrite.getFullPathName().toStdString())
{}

bool WavWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    // Needs the writer that finish() destroys, so no block may follow finish().
    return writer->writeFromAudioSampleBuffer (block, 0, numSamples);
}

bool WavWriter::finish (juce::String& error)
{
    // This must come before commit(), or the file would be put in place with its header
    // unfinished.
    writer.reset(); // completes the header
    std::string reason;

    if (! file.commit (reason))
    {
        error = reason;
        return false;
    }

    return true;
}
} // namespace SignalStream
