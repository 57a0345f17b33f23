// The cost of the compressor model alone, per stereo frame at 48 kHz, on the
// same noise the processor benchmarks use.
#include "BenchmarkSignals.h"
#include "engine/CompressorSettings.h"
#include "engine/GainCellModel.h"

#include <xmmintrin.h>

namespace
{
using namespace BenchmarkSignals;

void BM_ModelAlone (benchmark::State& state)
{
    // The processor runs the model with flush-to-zero and denormals-are-zero set.
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040u);

    GainCellModel model;
    model.setSampleRate (sampleRate);
    model.resetState();
    applyCompressorSettings (model, {}); // the parameters' defaults

    const auto inLeft = noise (blockSize, 1);
    const auto inRight = noise (blockSize, 2);
    std::vector<float> outLeft (blockSize), outRight (blockSize);

    for (auto _ : state)
    {
        for (std::size_t i = 0; i < static_cast<std::size_t> (blockSize); ++i)
            model.processSampleStereo (inLeft[i], inRight[i], outLeft[i], outRight[i]);
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
        benchmark::ClobberMemory();
    }

    _mm_setcsr (savedCsr);
    reportFrames (state, blockSize);
}
} // namespace

BENCHMARK (BM_ModelAlone);
