#include "StereoHalfBandOversampler.h"

#include "FloatBits.h"

#include <algorithm>

using namespace floatlanes;

namespace
{
// Writes the frame in the two low lanes out as a left and a right sample.
void storeFrame (Lanes frame, float& left, float& right)
{
    left = lane0 (frame);
    right = lane1 (frame);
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
        coefficients[n] = set (direct, direct, delayed, delayed);
        usedLanes[n] = n < delayedCount ? allLanesMask() : lowLanesMask();
    }

    count = static_cast<int> (directCount);
    lastIsDirectOnly = directCount > delayedCount;
    clear();
}

void StereoHalfBandOversampler::Cascade::clear() noexcept
{
    std::fill (std::begin (states), std::end (states), zero());
}

void StereoHalfBandOversampler::Cascade::snapToZero() noexcept
{
    const auto bound = broadcast (1.0e-8f);
    const auto negativeBound = broadcast (-1.0e-8f);

    // Keeps a lane only where it lies outside [-1e-8, 1e-8]; NaN is cleared too.
    for (int n = 0; n < count; ++n)
        states[n] = bitAnd (states[n], bitOr (lessThan (states[n], negativeBound), greaterThan (states[n], bound)));
}

bool StereoHalfBandOversampler::Cascade::isZero() const noexcept
{
    auto bits = zero();
    for (int n = 0; n < count; ++n)
        bits = bitOr (bits, bitAnd (states[n], usedLanes[n]));
    return bitsAreZero (bits);
}

bool StereoHalfBandOversampler::Cascade::sameStates (const Lanes* other) const noexcept
{
    auto difference = zero();
    for (int n = 0; n < count; ++n)
        difference = bitOr (difference, bitXor (states[n], other[n]));
    return bitsAreZero (difference);
}

inline Lanes StereoHalfBandOversampler::Cascade::process (Lanes input) noexcept
{
    const auto pairedCount = lastIsDirectOnly ? count - 1 : count;

    for (int n = 0; n < pairedCount; ++n)
    {
        // output = alpha * input + state; state = input - alpha * output
        const auto output = add (multiply (coefficients[n], input), states[n]);
        states[n] = subtract (input, multiply (coefficients[n], output));
        input = output;
    }

    if (lastIsDirectOnly)
    {
        // Only the direct branch has this section: its result replaces the two
        // low lanes, the delayed branch passes unchanged.
        const auto n = count - 1;
        const auto output = add (multiply (coefficients[n], input), states[n]);
        states[n] = subtract (input, multiply (coefficients[n], output));
        input = withLowHalf (input, output);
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
    hostRateDelay = zero();
    doubleRateDelay = zero();
    lastConstantRun.valid = false;
}

StereoHalfBandOversampler::DownState StereoHalfBandOversampler::captureDownState() const noexcept
{
    DownState state;
    std::copy (std::begin (hostRateDown.states), std::end (hostRateDown.states), state.hostRate);
    std::copy (std::begin (doubleRateDown.states), std::end (doubleRateDown.states), state.doubleRate);
    state.delays = lowHalves (doubleRateDelay, hostRateDelay);
    return state;
}

bool StereoHalfBandOversampler::downStateEquals (const DownState& other) const noexcept
{
    return hostRateDown.sameStates (other.hostRate) && doubleRateDown.sameStates (other.doubleRate)
           && bitsAreZero (bitXor (other.delays, lowHalves (doubleRateDelay, hostRateDelay)));
}

float* StereoHalfBandOversampler::processUp (const float* left, const float* right, int numFrames) noexcept
{
    auto* out = buffer.data();

    for (int i = 0; i < numFrames; ++i)
    {
        // Both branches of the host-rate stage see the same frame.
        const auto doubleRate = hostRateUp.process (set (left[i], right[i], left[i], right[i]));

        // Its two output frames each feed both branches of the 2x stage.
        store (out, doubleRateUp.process (lowHalves (doubleRate, doubleRate)));
        store (out + 4, doubleRateUp.process (highHalves (doubleRate, doubleRate)));
        out += 8;
    }

    hostRateUp.snapToZero();
    doubleRateUp.snapToZero();
    return buffer.data();
}

inline Lanes StereoHalfBandOversampler::downsampleFrame (Lanes firstFrames, Lanes secondFrames,
                                                         Lanes& doubleRatePrevious, Lanes& hostRatePrevious) noexcept
{
    const auto half = broadcast (0.5f);

    // Four 4x frames are two frames of the 2x stage's even and odd phase.
    const auto firstBranches = doubleRateDown.process (firstFrames);
    const auto first = multiply (add (doubleRatePrevious, firstBranches), half);
    doubleRatePrevious = highHalves (firstBranches, firstBranches);

    const auto secondBranches = doubleRateDown.process (secondFrames);
    const auto second = multiply (add (doubleRatePrevious, secondBranches), half);
    doubleRatePrevious = highHalves (secondBranches, secondBranches);

    // The two 2x frames are the host-rate stage's even and odd phase.
    const auto hostBranches = hostRateDown.process (lowHalves (first, second));
    const auto result = multiply (add (hostRatePrevious, hostBranches), half);
    hostRatePrevious = highHalves (hostBranches, hostBranches);
    return result;
}

void StereoHalfBandOversampler::finishDownPass (Lanes doubleRatePrevious, Lanes hostRatePrevious) noexcept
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
        storeFrame (downsampleFrame (load (in), load (in + 4), doubleRatePrevious, hostRatePrevious), left[i],
                    right[i]);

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
        doubleRateDelay = lowHalves (last.end.delays, last.end.delays);
        hostRateDelay = highHalves (last.end.delays, last.end.delays);
        return;
    }

    last.start = captureDownState();

    const auto input = set (inLeft, inRight, inLeft, inRight);
    auto doubleRatePrevious = doubleRateDelay;
    auto hostRatePrevious = hostRateDelay;

    for (int i = 0; i < numFrames; ++i)
    {
        Lanes doubleRateBefore[Cascade::maxSections], hostRateBefore[Cascade::maxSections];
        std::copy (std::begin (doubleRateDown.states), std::end (doubleRateDown.states), doubleRateBefore);
        std::copy (std::begin (hostRateDown.states), std::end (hostRateDown.states), hostRateBefore);
        const auto delaysBefore = lowHalves (doubleRatePrevious, hostRatePrevious);

        // Every 4x frame equals the input.
        storeFrame (downsampleFrame (input, input, doubleRatePrevious, hostRatePrevious), left[i], right[i]);

        const auto delaysAfter = lowHalves (doubleRatePrevious, hostRatePrevious);
        if (doubleRateDown.sameStates (doubleRateBefore) && hostRateDown.sameStates (hostRateBefore)
            && bitsAreZero (bitXor (delaysBefore, delaysAfter)))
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
    const auto delays = bitAnd (bitOr (hostRateDelay, doubleRateDelay), lowLanesMask());
    return hostRateDown.isZero() && doubleRateDown.isZero() && bitsAreZero (delays);
}
