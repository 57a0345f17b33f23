/*
 * Turns sampled audio into windowed magnitude levels or into the phase of one frequency. The level
 * path weights the samples, transforms them in place and scales the magnitudes by the window's own
 * sum; the phase path skips the transform and correlates directly, so its frequency need not fall
 * on a bin.
 */
#include "FourierAnalysis.h"

#include <algorithm>
#include <cmath>

namespace Spectrum
{
namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

void fft (std::vector<std::complex<double>>& data)
{
    const auto size = data.size();

    // `j` counts in bit-reversed order by carrying from the top bit down: for 8 values it runs 4,
    // 2, 6, 1 and so on. Swapping only when `i < j` exchanges each pair once instead of undoing
    // it.
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        auto bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= size; length <<= 1)
    {
        const auto angle = -2.0 * pi / (double) length;
        const std::complex<double> step (std::cos (angle), std::sin (angle));

        for (size_t start = 0; start < size; start += length)
        {
            std::complex<double> twiddle (1.0, 0.0);

            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

std::vector<double> levelsDbfs (const std::vector<double>& samples)
{
    const auto size = samples.size();
    std::vector<std::complex<double>> data (size);
    double windowSum = 0.0;

    for (size_t i = 0; i < size; ++i)
    {
        // Dividing by `size`, not `size - 1`, makes the window periodic over the transform length.
        const auto phase = 2.0 * pi * (double) i / (double) size;
        const auto window =
            0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase) - 0.01168 * std::cos (3.0 * phase);
        data[i] = samples[i] * window;
        windowSum += window;
    }

    fft (data);

    std::vector<double> levels (size / 2 + 1);
    for (size_t bin = 0; bin < levels.size(); ++bin)
    {
        // A sine of peak A shows |X| = A * windowSum / 2 in its bin.
        const auto amplitude = 2.0 * std::abs (data[bin]) / windowSum;
        // The floor keeps silence finite, at -240 dB.
        levels[bin] = 20.0 * std::log10 (std::max (amplitude, 1.0e-12));
    }

    return levels;
}

double phaseAt (const std::vector<double>& samples, double frequencyHz, double sampleRate)
{
    std::complex<double> sum;
    const auto size = (double) samples.size();

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / size);
        const auto angle = 2.0 * pi * frequencyHz * (double) i / sampleRate;
        // The conjugate rotation gives 0 for a cosine starting at the first sample and -pi/2 for a
        // sine.
        sum += samples[i] * window * std::complex<double> (std::cos (angle), -std::sin (angle));
    }

    return std::arg (sum);
}
} // namespace Spectrum
