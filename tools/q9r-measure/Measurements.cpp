/*
 * Builds test signals, renders them through the plug-in instance and reduces the output to levels,
 * gains, spectra or a phase. The static curve and the burst trace first measure the pilot with a
 * silent left channel, then divide later pilot readings by that reference, which removes any fixed
 * gain. The spectrum and phase readings use no pilot: the sine drives both channels and the left
 * output is analysed. Settled figures come from the second half of a render, so that the start-up
 * does not colour them.
 */
#include "Measurements.h"

#include "FourierAnalysis.h"
#include "HostedPlugin.h"
#include "SignalStream.h"

#include <cmath>

namespace Measurements
{
namespace
{
// Quiet enough that the detector does not notice it at any threshold, loud
// enough to stay far above float rounding after the cell's deepest reduction.
constexpr float pilotLevel = 1.0e-4f;

// 20 log10 of a sine's peak over its RMS.
constexpr double sinePeakOverRmsDb = 3.0102999566398;

// Gains of zero or below come out as -240 dB instead of an infinity or NaN.
double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// `signal` on the left, the pilot on the right.
juce::AudioBuffer<float> withPilot (const juce::AudioBuffer<float>& signal)
{
    juce::AudioBuffer<float> input (2, signal.getNumSamples());
    input.copyFrom (0, 0, signal, 0, 0, signal.getNumSamples());
    juce::FloatVectorOperations::fill (input.getWritePointer (1), pilotLevel, signal.getNumSamples());
    return input;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, const Setup& setup,
                                 const juce::AudioBuffer<float>& input)
{
    return HostedPlugin::render (instance, input, setup.sampleRate, setup.blockSize);
}

// `seconds` of a sine on both channels.
juce::AudioBuffer<float> sine (const Setup& setup, double frequencyHz, double peakDbfs, double seconds)
{
    return SignalStream::readAll (*SignalStream::sine (frequencyHz, (float) peakDbfs, setup.sampleRate,
                                                       SignalStream::framesIn (seconds, setup.sampleRate)));
}

// The pilot's output when nothing drives the compressor, averaged over the
// second half: the reference that a gain of 1 produces.
double pilotReference (juce::AudioPluginInstance& instance, const Setup& setup)
{
    const auto silence =
        SignalStream::constant (0.0f, 0.0f, setup.sampleRate, SignalStream::framesIn (0.5, setup.sampleRate));
    const auto output = render (instance, setup, withPilot (SignalStream::readAll (*silence)));
    const auto half = output.getNumSamples() / 2;
    double sum = 0.0;

    for (int i = half; i < output.getNumSamples(); ++i)
        sum += output.getSample (1, i);

    return sum / (double) (output.getNumSamples() - half);
}

// Averages the pilot over `start` up to but not including `end`, which must be greater than
// `start`. A mean of 0.00005 against a reference of 0.0001 is a gain of 0.5, or about -6.02 dB.
double meanPilotGain (const juce::AudioBuffer<float>& output, int start, int end, double reference)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += output.getSample (1, i);

    return sum / (double) (end - start) / reference;
}

// The caller must keep `start` and `start + length` within the buffer.
std::vector<double> leftChannel (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    std::vector<double> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = buffer.getSample (0, start + i);
    return samples;
}
} // namespace

std::vector<StaticPoint> staticCurve (juce::AudioPluginInstance& instance, const Setup& setup, double fromDbfs,
                                      double toDbfs, double stepDb, double seconds)
{
    const auto reference = pilotReference (instance, setup);
    std::vector<StaticPoint> points;
    // The small addition keeps the end point when the division lands just under a whole number: 0
    // to 0.3 in steps of 0.1 divides to slightly less than 3 but still gives 4 points. `stepDb`
    // must be above 0.
    const auto count = (int) std::floor ((toDbfs - fromDbfs) / stepDb + 1.0e-9) + 1;

    for (int index = 0; index < count; ++index)
    {
        const auto level = fromDbfs + stepDb * index;
        const auto output = render (instance, setup, withPilot (sine (setup, 1000.0, level, seconds)));
        const auto half = output.getNumSamples() / 2;

        double sumOfSquares = 0.0;
        for (int i = half; i < output.getNumSamples(); ++i)
            sumOfSquares += (double) output.getSample (0, i) * output.getSample (0, i);

        const auto rms = std::sqrt (sumOfSquares / (double) (output.getNumSamples() - half));
        // The added 3.01 dB turns RMS back into a sine's peak: a peak of 1 has an RMS of 0.707, or
        // -3.01 dB, and reads 0. This level still contains the plug-in's fixed gain, while the
        // reduction beside it does not.
        points.push_back ({ level, toDb (rms) + sinePeakOverRmsDb,
                            toDb (meanPilotGain (output, half, output.getNumSamples(), reference)) });
    }

    return points;
}

double gainWithoutReductionDb (juce::AudioPluginInstance& instance, const Setup& setup)
{
    // Divides by the pilot's input level, not by its reference output, so the fixed gain that the
    // other readings cancel is the result here.
    return toDb (pilotReference (instance, setup) / (double) pilotLevel);
}

std::vector<TracePoint> burstTrace (juce::AudioPluginInstance& instance, const Setup& setup, const Burst& burst)
{
    const auto reference = pilotReference (instance, setup);
    const auto total = burst.leadSeconds + burst.burstSeconds + burst.tailSeconds;
    const auto quiet = juce::Decibels::decibelsToGain (burst.quietDbfs);
    const auto loud = juce::Decibels::decibelsToGain (burst.loudDbfs);
    const auto burstStart = (int) std::lround (burst.leadSeconds * setup.sampleRate);
    const auto burstEnd = (int) std::lround ((burst.leadSeconds + burst.burstSeconds) * setup.sampleRate);

    juce::AudioBuffer<float> tone (1, (int) std::lround (total * setup.sampleRate));
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const auto amplitude = (i >= burstStart && i < burstEnd) ? loud : quiet;
        // The phase runs on from sample 0 across both edges of the burst, so only the amplitude
        // jumps there.
        const auto phase = juce::MathConstants<double>::twoPi * burst.frequencyHz * i / setup.sampleRate;
        tone.setSample (0, i, (float) (amplitude * std::sin (phase)));
    }

    const auto output = render (instance, setup, withPilot (tone));
    // At least one sample, because a window rounded to 0 would never advance the loop below. At 48
    // kHz, 1 ms gives 48 samples.
    const auto window = std::max (1, (int) std::lround (burst.windowMs * 0.001 * setup.sampleRate));
    std::vector<TracePoint> trace;

    // A remainder shorter than a window is dropped. Times are negative before the burst: with a
    // lead of 0.25 s the first point is at -250 ms.
    for (int start = 0; start + window <= output.getNumSamples(); start += window)
        trace.push_back ({ (start - burstStart) * 1000.0 / setup.sampleRate,
                           toDb (meanPilotGain (output, start, start + window, reference)) });

    return trace;
}

std::vector<SpectrumPoint> outputSpectrum (juce::AudioPluginInstance& instance, const Setup& setup, double frequencyHz,
                                           double peakDbfs, double seconds, int fftSize)
{
    const auto output = render (instance, setup, sine (setup, frequencyHz, peakDbfs, seconds));
    // Taking the end of the render leaves the plug-in the longest time to settle. The output must
    // hold at least `fftSize` samples, and `fftSize` must be a power of two for the transform.
    const auto levels = Spectrum::levelsDbfs (leftChannel (output, output.getNumSamples() - fftSize, fftSize));

    std::vector<SpectrumPoint> spectrum;
    // Bins lie `sampleRate / fftSize` apart: at 48 kHz and 16384 points that is about 2.93 Hz, and
    // 9000 Hz falls exactly on bin 3072.
    for (size_t bin = 0; bin < levels.size(); ++bin)
        spectrum.push_back ({ (double) bin * setup.sampleRate / fftSize, levels[bin] });

    return spectrum;
}

double outputPhase (juce::AudioPluginInstance& instance, const Setup& setup, double frequencyHz, double peakDbfs,
                    double seconds)
{
    const auto output = render (instance, setup, sine (setup, frequencyHz, peakDbfs, seconds));
    const auto half = output.getNumSamples() / 2;
    // The phase is relative to the first sample of the second half, so two results can be
    // subtracted only if rate, frequency and `seconds` match. A delay lowers it: 12 samples at 1
    // kHz and 48 kHz are a quarter period, or -pi/2.
    return Spectrum::phaseAt (leftChannel (output, half, output.getNumSamples() - half), frequencyHz, setup.sampleRate);
}
} // namespace Measurements
