/*
 * Builds, loads, saves and measures signals that are held in memory as a whole. The reader and the
 * generators produce a Signal, which pairs the samples with their rate, and the writer takes one
 * back to disk. The level function works on the bare sample buffer. File errors come back as text
 * in `error`, while the generators have no failure path of their own.
 */
#include "SignalFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace SignalFiles
{
std::optional<Signal> readWav (const juce::File& file, juce::String& error)
{
    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return std::nullopt;
    }

    juce::WavAudioFormat wav;
    // The stream is released because the reader takes it over; the `true` has JUCE delete it when
    // the data cannot be opened as WAV, so neither outcome leaks it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return std::nullopt;
    }

    // Audio buffers are sized with int, so a longer file could not be held and must be refused
    // before the casts below.
    if (reader->numChannels < 1 || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "unsupported WAV layout or length: " + file.getFullPathName();
        return std::nullopt;
    }

    Signal signal;
    signal.sampleRate = reader->sampleRate;
    signal.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&signal.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return signal;
}

bool writeWav (const juce::File& file, const Signal& signal, juce::String& error)
{
    // A JUCE output stream on an existing file appends to it, so the old file has to go first or
    // the new WAV would follow the old bytes.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    // The stream is lent with get() here: if no writer can be made, the unique_ptr still owns the
    // stream and closes it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), signal.sampleRate, (unsigned int) signal.samples.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot write WAV to " + file.getFullPathName();
        return false;
    }

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (signal.samples, 0, signal.samples.getNumSamples());
}

Signal constant (float left, float right, double sampleRate, double seconds)
{
    Signal signal;
    signal.sampleRate = sampleRate;
    // The length is rounded to whole frames: 44100 Hz for 0.0001 s is 4.41 and gives 4.
    signal.samples.setSize (2, juce::roundToInt (sampleRate * seconds));
    juce::FloatVectorOperations::fill (signal.samples.getWritePointer (0), left, signal.samples.getNumSamples());
    juce::FloatVectorOperations::fill (signal.samples.getWritePointer (1), right, signal.samples.getNumSamples());
    return signal;
}

Signal sine (double frequencyHz, float peakDbfs, double sampleRate, double seconds)
{
    Signal signal;
    signal.sampleRate = sampleRate;
    signal.samples.setSize (2, juce::roundToInt (sampleRate * seconds));
    // The -1000 floor replaces JUCE's default of -100 dB, below which the gain would drop to
    // exactly 0. A peak of -6 gives about 0.501.
    const auto amplitude = juce::Decibels::decibelsToGain (peakDbfs, -1000.0f);

    for (int i = 0; i < signal.samples.getNumSamples(); ++i)
    {
        // The phase comes from the frame index instead of a running sum, so rounding errors do not
        // build up. At 1000 Hz and 48000 Hz, frame 12 is a quarter turn and hits the peak.
        const auto value =
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);
        signal.samples.setSample (0, i, value);
        signal.samples.setSample (1, i, value);
    }

    return signal;
}

std::optional<Signal> generated (const juce::String& constantText, const juce::String& sineText, double sampleRate,
                                 double seconds)
{
    // The constant wins when both texts are given. "0.5" sets both channels to 0.5, and "0.5,0.25"
    // sets left and right apart.
    if (constantText.isNotEmpty())
    {
        const auto values = juce::StringArray::fromTokens (constantText, ",", "");
        const auto left = values[0].getFloatValue();
        return constant (left, values.size() > 1 ? values[1].getFloatValue() : left, sampleRate, seconds);
    }

    if (sineText.isNotEmpty())
    {
        const auto values = juce::StringArray::fromTokens (sineText, ",", "");
        return sine (values[0].getDoubleValue(), values.size() > 1 ? values[1].getFloatValue() : -6.0f, sampleRate,
                     seconds);
    }

    return std::nullopt;
}

float rmsDbfs (const juce::AudioBuffer<float>& buffer, int startSample)
{
    const auto length = buffer.getNumSamples() - startSample;

    // Covers a start at or past the end and a buffer without channels, either of which would make
    // the divisor below zero or negative.
    if (length <= 0 || buffer.getNumChannels() == 0)
        return -200.0f;

    double sum = 0.0;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = startSample; i < buffer.getNumSamples(); ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

    // Divides by samples, not frames: 100 stereo frames make 200 squares.
    const auto rms = std::sqrt (sum / (double) (length * buffer.getNumChannels()));
    return rms > 0.0 ? (float) (20.0 * std::log10 (rms)) : -200.0f;
}
} // namespace SignalFiles
