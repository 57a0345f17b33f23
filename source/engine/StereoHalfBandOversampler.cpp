#include "StereoHalfBandOversampler.h"

#include "FloatBits.h"

#include <algorithm>

namespace
{
__m128 allLanes()
{
    return _mm_castsi128_ps (_mm_set1_epi32 (-1));
}

__m128 lowLanes()
{
    return _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
}

bool bitsAreZero (__m128 value)
{
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (value), _mm_setzero_si128())) == 0xffff;
}

// Writes the frame in the two low lanes out as a left and a right sample.
void storeFrame (__m128 frame, float& left, float& right)
{
    left = _mm_cvtss_f32 (frame);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (frame, frame, _MM_SHUFFLE (1, 1, 1, 1)));
}
} // namespace

void StereoHalfBandOversampler::Cascade::setCoefficients (const std::vector<float>& list)
{
    const auto total = std::min (list.size(), static_cast<size_t> (2 * maxSections));
    const auto delayedCount = total / 2;
    const auto directCount = total - delayedCount;

    for (size_t n = 0; n < directCount; ++n)
    {
        const auto direct = list[n];
        const auto delayed = n < delayedCount ? list[directCount + n] : 0.0f;
        coefficients[n] = _mm_setr_ps (direct, direct, delayed, delayed);
        usedLanes[n] = n < delayedCount ? allLanes() : lowLanes();
    }

    count = static_cast<int> (directCount);
    lastIsDirectOnly = directCount > delayedCount;
    clear();
}

void StereoHalfBandOversampler::Cascade::clear() noexcept
{
    std::fill (std::begin (states), std::end (states), _mm_setzero_ps());
}

void StereoHalfBandOversampler::Cascade::snapToZero() noexcept
{
    const auto bound = _mm_set1_ps (1.0e-8f);
    const auto negativeBound = _mm_set1_ps (-1.0e-8f);

    // Keeps a lane only where it lies outside [-1e-8, 1e-8]; NaN is cleared too.
    for (int n = 0; n < count; ++n)
        states[n] = _mm_and_ps (states[n],
                                _mm_or_ps (_mm_cmplt_ps (states[n], negativeBound), _mm_cmpgt_ps (states[n], bound)));
}

bool StereoHalfBandOversampler::Cascade::isZero() const noexcept
{
    auto bits = _mm_setzero_ps();
    for (int n = 0; n < count; ++n)
        bits = _mm_or_ps (bits, _mm_and_ps (states[n], usedLanes[n]));
    return bitsAreZero (bits);
}

bool StereoHalfBandOversampler::Cascade::sameStates (const __m128* other) const noexcept
{
    auto difference = _mm_setzero_ps();
    for (int n = 0; n < count; ++n)
        difference = _mm_or_ps (difference, _mm_xor_ps (states[n], other[n]));
    return bitsAreZero (difference);
}

inline __m128 StereoHalfBandOversampler::Cascade::process (__m128 input) noexcept
{
    const auto pairedCount = lastIsDirectOnly ? count - 1 : count;

    for (int n = 0; n < pairedCount; ++n)
    {
        // output = alpha * input + state; state = input - alpha * output
        const auto output = _mm_add_ps (_mm_mul_ps (coefficients[n], input), states[n]);
        states[n] = _mm_sub_ps (input, _mm_mul_ps (coefficients[n], output));
        input = output;
    }

    if (lastIsDirectOnly)
    {
        // Only the direct branch has this section: its result replaces the two
        // low lanes, the delayed branch passes unchanged.
        const auto n = count - 1;
        const auto output = _mm_add_ps (_mm_mul_ps (coefficients[n], input), states[n]);
        states[n] = _mm_sub_ps (input, _mm_mul_ps (coefficients[n], output));
        input = _mm_castpd_ps (_mm_move_sd (_mm_castps_pd (input), _mm_castps_pd (output)));
    }

    return input;
}

void StereoHalfBandOversampler::prepare (const StageCoefficients& hostRateStage,
                                         const StageCoefficients& doubleRateStage, int maxBlockSize)
{
    hostRateUp.setCoefficients (hostRateStage.up);
    hostRateDown.setCoefficients (hostRateStage.down);
    doubleRateUp.setCoefficients (doubleRateStage.up);
    doubleRateDown.setCoefficients (doubleRateStage.down);

    maxFrames = std::max (0, maxBlockSize);
    buffer.assign (static_cast<size_t> (maxFrames) * factor * 2, 0.0f);
    lastConstantRun.left.assign (static_cast<size_t> (maxFrames), 0.0f);
    lastConstantRun.right.assign (static_cast<size_t> (maxFrames), 0.0f);
    reset();
}

void StereoHalfBandOversampler::reset() noexcept
{
    hostRateUp.clear();
    doubleRateUp.clear();
    hostRateDown.clear();
    doubleRateDown.clear();
    hostRateDelay = _mm_setzero_ps();
    doubleRateDelay = _mm_setzero_ps();
    lastConstantRun.valid = false;
}

StereoHalfBandOversampler::DownState StereoHalfBandOversampler::captureDownState() const noexcept
{
    DownState state;
    std::copy (std::begin (hostRateDown.states), std::end (hostRateDown.states), state.hostRate);
    std::copy (std::begin (doubleRateDown.states), std::end (doubleRateDown.states), state.doubleRate);
    state.delays = _mm_movelh_ps (doubleRateDelay, hostRateDelay);
    return state;
}

bool StereoHalfBandOversampler::downStateEquals (const DownState& other) const noexcept
{
    return hostRateDown.sameStates (other.hostRate) && doubleRateDown.sameStates (other.doubleRate)
           && bitsAreZero (_mm_xor_ps (other.delays, _mm_movelh_ps (doubleRateDelay, hostRateDelay)));
}

float* StereoHalfBandOversampler::processUp (const float* left, const float* right, int numFrames) noexcept
{
    auto* out = buffer.data();

    for (int i = 0; i < numFrames; ++i)
    {
        // Both branches of the host-rate stage see the same frame.
        const auto doubleRate = hostRateUp.process (_mm_setr_ps (left[i], right[i], left[i], right[i]));

        // Its two output frames each feed both branches of the 2x stage.
        _mm_storeu_ps (out, doubleRateUp.process (_mm_movelh_ps (doubleRate, doubleRate)));
        _mm_storeu_ps (out + 4, doubleRateUp.process (_mm_movehl_ps (doubleRate, doubleRate)));
        out += 8;
    }

    hostRateUp.snapToZero();
    doubleRateUp.snapToZero();
    return buffer.data();
}

inline __m128 StereoHalfBandOversampler::downsampleFrame (__m128 firstFrames, __m128 secondFrames,
                                                          __m128& doubleRatePrevious, __m128& hostRatePrevious) noexcept
{
    const auto half = _mm_set1_ps (0.5f);

    // Four 4x frames are two frames of the 2x stage's even and odd phase.
    const auto firstBranches = doubleRateDown.process (firstFrames);
    const auto first = _mm_mul_ps (_mm_add_ps (doubleRatePrevious, firstBranches), half);
    doubleRatePrevious = _mm_movehl_ps (firstBranches, firstBranches);

    const auto secondBranches = doubleRateDown.process (secondFrames);
    const auto second = _mm_mul_ps (_mm_add_ps (doubleRatePrevious, secondBranches), half);
    doubleRatePrevious = _mm_movehl_ps (secondBranches, secondBranches);

    // The two 2x frames are the host-rate stage's even and odd phase.
    const auto hostBranches = hostRateDown.process (_mm_movelh_ps (first, second));
    const auto result = _mm_mul_ps (_mm_add_ps (hostRatePrevious, hostBranches), half);
    hostRatePrevious = _mm_movehl_ps (hostBranches, hostBranches);
    return result;
}

void StereoHalfBandOversampler::finishDownPass (__m128 doubleRatePrevious, __m128 hostRatePrevious) noexcept
{
    doubleRateDelay = doubleRatePrevious;
    hostRateDelay = hostRatePrevious;
    doubleRateDown.snapToZero();
    hostRateDown.snapToZero();
}

void StereoHalfBandOversampler::processDown (float* left, float* right, int numFrames) noexcept
{
    const auto* in = buffer.data();
    auto doubleRatePrevious = doubleRateDelay;
    auto hostRatePrevious = hostRateDelay;

    for (int i = 0; i < numFrames; ++i, in += 8)
        storeFrame (downsampleFrame (_mm_loadu_ps (in), _mm_loadu_ps (in + 4), doubleRatePrevious, hostRatePrevious),
                    left[i], right[i]);

    finishDownPass (doubleRatePrevious, hostRatePrevious);
}

void StereoHalfBandOversampler::processDownConstant (float inLeft, float inRight, float* left, float* right,
                                                     int numFrames) noexcept
{
    auto& last = lastConstantRun;
    const auto inLeftBits = floatbits::toBits (inLeft);
    const auto inRightBits = floatbits::toBits (inRight);

    if (last.valid && last.inLeftBits == inLeftBits && last.inRightBits == inRightBits && last.numFrames == numFrames
        && downStateEquals (last.start))
    {
        std::copy (last.left.begin(), last.left.begin() + numFrames, left);
        std::copy (last.right.begin(), last.right.begin() + numFrames, right);
        std::copy (std::begin (last.end.hostRate), std::end (last.end.hostRate), hostRateDown.states);
        std::copy (std::begin (last.end.doubleRate), std::end (last.end.doubleRate), doubleRateDown.states);
        doubleRateDelay = _mm_movelh_ps (last.end.delays, last.end.delays);
        hostRateDelay = _mm_movehl_ps (last.end.delays, last.end.delays);
        return;
    }

    last.start = captureDownState();

    const auto input = _mm_setr_ps (inLeft, inRight, inLeft, inRight);
    auto doubleRatePrevious = doubleRateDelay;
    auto hostRatePrevious = hostRateDelay;

    for (int i = 0; i < numFrames; ++i)
    {
        __m128 doubleRateBefore[Cascade::maxSections], hostRateBefore[Cascade::maxSections];
        std::copy (std::begin (doubleRateDown.states), std::end (doubleRateDown.states), doubleRateBefore);
        std::copy (std::begin (hostRateDown.states), std::end (hostRateDown.states), hostRateBefore);
        const auto delaysBefore = _mm_movelh_ps (doubleRatePrevious, hostRatePrevious);

        // Every 4x frame equals the input.
        storeFrame (downsampleFrame (input, input, doubleRatePrevious, hostRatePrevious), left[i], right[i]);

        const auto delaysAfter = _mm_movelh_ps (doubleRatePrevious, hostRatePrevious);
        if (doubleRateDown.sameStates (doubleRateBefore) && hostRateDown.sameStates (hostRateBefore)
            && bitsAreZero (_mm_xor_ps (delaysBefore, delaysAfter)))
        {
            std::fill (left + i + 1, left + numFrames, left[i]);
            std::fill (right + i + 1, right + numFrames, right[i]);
            break;
        }
    }

    finishDownPass (doubleRatePrevious, hostRatePrevious);

    const auto frames = std::min (numFrames, maxFrames);
    std::copy (left, left + frames, last.left.begin());
    std::copy (right, right + frames, last.right.begin());
    last.end = captureDownState();
    last.inLeftBits = inLeftBits;
    last.inRightBits = inRightBits;
    last.numFrames = numFrames;
    last.valid = numFrames <= maxFrames;
}

bool StereoHalfBandOversampler::upStateIsZero() const noexcept
{
    return hostRateUp.isZero() && doubleRateUp.isZero();
}

bool StereoHalfBandOversampler::downStateIsZero() const noexcept
{
    const auto delays = _mm_and_ps (_mm_or_ps (hostRateDelay, doubleRateDelay), lowLanes());
    return hostRateDown.isZero() && doubleRateDown.isZero() && bitsAreZero (delays);
}
