#pragma once

#include <complex>
#include <vector>

// Windowed magnitude spectra and single-frequency phase readings of sampled
// signals, for measuring what a plug-in does to a tone.
namespace Spectrum
{
// In-place radix-2 FFT; the size must be a power of two.
void fft (std::vector<std::complex<double>>& data);

// Levels in dBFS of the bins 0 .. size/2 of `samples` (a power-of-two count)
// under a four-term Blackman-Harris window, scaled so that a full-scale sine
// centred on a bin reads 0 dBFS.
std::vector<double> levelsDbfs (const std::vector<double>& samples);

// Phase in radians of the component at `frequencyHz` in `samples`, read
// through a Hann window so that neighbouring components barely leak in.
double phaseAt (const std::vector<double>& samples, double frequencyHz, double sampleRate);
} // namespace Spectrum
