/*
 * Supplies audio a block at a time and writes it the same way, so memory use follows the block
 * size and not the length. A file reader and a signal generator stand behind one Source interface,
 * and a caller asks for frames by absolute position without knowing which it has. The factory
 * functions check the input before building a source, so the classes themselves do no checking.
 * The writer is likewise obtained through its factory and then fed blocks in order, as each write
 * adds to the end of the file.
 */
#include "SignalStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace SignalStream
{
namespace
{
// Relies on openWav having turned away a null reader, a file without channels and a rate of zero
// or less.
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
        // The 0 is the position in the block and `start` the position in the file, so any part of
        // the file can be asked for.
        reader->read (&block, 0, numSamples, start, true, true);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
};

// A sine or a constant on two channels, computed sample by sample from the
// absolute frame index so that the block size does not change the signal.
class GeneratedSource final : public Source
{
public:
    // A frequency of 0 selects the constant signal; left and right are then the values themselves,
    // otherwise the peaks of the sine.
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
            // Frame 1000 has the same phase whether it is read as i = 488 of a block at 512 or as
            // i = 1000 of a block at 0. A frequency not above 0 skips the sine, so the shape stays
            // 1 and the signal is constant.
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
    // In frames. It is only reported, and read() does not stop at it, so the caller must keep its
    // requests within it.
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
    // The reader takes over the released stream, and the `true` makes JUCE delete it if opening
    // fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return {};
    }

    // Callers multiply by this rate and set the plug-in up with it, so a rate of zero or less is
    // refused here. The length is not limited to int, as it is kept in 64 bits.
    if (reader->numChannels < 1 || reader->sampleRate <= 0.0)
    {
        error = "unsupported WAV layout: " + file.getFullPathName();
        return {};
    }

    return std::make_unique<WavSource> (std::move (reader));
}

std::unique_ptr<Source> generated (const juce::String& constantText, const juce::String& sineText, double sampleRate,
                                   juce::int64 length)
{
    // The constant text wins over the sine text. One value serves both channels, and the 0.0
    // passed as frequency marks the signal as constant.
    if (constantText.isNotEmpty())
    {
        const auto values = juce::StringArray::fromTokens (constantText, ",", "");
        const auto left = values[0].getFloatValue();
        return std::make_unique<GeneratedSource> (left, values.size() > 1 ? values[1].getFloatValue() : left, 0.0,
                                                  sampleRate, length);
    }

    if (sineText.isNotEmpty())
    {
        const auto values = juce::StringArray::fromTokens (sineText, ",", "");
        // With the floor at -1000 dB, levels below JUCE's default floor of -100 still give a small
        // signal instead of silence.
        const auto amplitude =
            juce::Decibels::decibelsToGain (values.size() > 1 ? values[1].getFloatValue() : -6.0f, -1000.0f);
        return std::make_unique<GeneratedSource> (amplitude, amplitude, values[0].getDoubleValue(), sampleRate, length);
    }

    return {};
}

std::unique_ptr<WavWriter> WavWriter::create (const juce::File& file, double sampleRate, int numChannels,
                                              juce::String& error)
{
    // JUCE opens an existing file for appending, so it must be deleted before the stream is
    // created.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return {};
    }

    juce::WavAudioFormat wav;
    // Until a writer exists the stream stays with the unique_ptr, which closes it on the failure
    // path.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write WAV to " + file.getFullPathName();
        return {};
    }

    stream.release(); // the writer owns it now
    return std::unique_ptr<WavWriter> (new WavWriter (std::move (writer)));
}

// Private, so that a WavWriter comes from create(), which has already ruled out a null writer.
WavWriter::WavWriter (std::unique_ptr<juce::AudioFormatWriter> writerToUse)
    : writer (std::move (writerToUse))
{}

// Appends the first numSamples frames; the block may be larger than that, as a final short block
// is. False means the write failed.
bool WavWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    return writer->writeFromAudioSampleBuffer (block, 0, numSamples);
}
} // namespace SignalStream
