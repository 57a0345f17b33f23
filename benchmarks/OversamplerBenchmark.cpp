// The cost of the engine's stereo 4x oversampler alone, both passes, per host
// stereo frame at 48 kHz in blocks of 512, on fresh noise.
#include "BenchmarkSignals.h"
#include "engine/StereoHalfBandOversampler.h"
#include "processor/HalfBandFilterDesign.h"

#include <xmmintrin.h>

namespace
{
using namespace BenchmarkSignals;

void BM_StereoOversamplerUpDown (benchmark::State& state)
{
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040u);

    StereoHalfBandOversampler oversampler;
    oversampler.prepare (HalfBandFilterDesign::stageCoefficients (0), HalfBandFilterDesign::stageCoefficients (1),
                         blockSize);

    const StereoSignal signal (Programme::noise);
    std::vector<float> left (blockSize), right (blockSize);
    int position = 0;

    for (auto _ : state)
    {
        const auto start = static_cast<size_t> (signal.nextBlock (position, blockSize));
        std::copy_n (signal.left.data() + start, blockSize, left.data());
        std::copy_n (signal.right.data() + start, blockSize, right.data());
        benchmark::DoNotOptimize (oversampler.processUp (left.data(), right.data(), blockSize));
        oversampler.processDown (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    _mm_setcsr (savedCsr);
    reportFrames (state, blockSize);
}
} // namespace

BENCHMARK (BM_StereoOversamplerUpDown);
