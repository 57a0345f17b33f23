#include "engine/GainCellModel.h"
#include "ModelSettings.h"
#include "ExactFloat.h"
#include "SeededNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
struct Frame
{
    float left, right;
};

struct Step
{
    float outLeft, outRight, cellGain;
};

std::vector<Frame> noiseFrames (int count, float peakLeft, float peakRight, std::uint32_t seed = 1)
{
    SeededNoise noise (seed);
    std::vector<Frame> frames (static_cast<std::size_t> (count));
    for (auto& f : frames)
        f = { noise.next (peakLeft), noise.next (peakRight) };
    return frames;
}

std::vector<Frame> constantFrames (int count, float left, float right)
{
    return std::vector<Frame> (static_cast<std::size_t> (count), Frame { left, right });
}

std::vector<Step> run (GainCellModel& model, const std::vector<Frame>& frames)
{
    std::vector<Step> steps;
    steps.reserve (frames.size());
    for (const auto& f : frames)
    {
        Step s {};
        model.processSampleStereo (f.left, f.right, s.outLeft, s.outRight);
        s.cellGain = model.cellGain;
        steps.push_back (s);
    }
    return steps;
}

// Steps compared bit for bit, as three floats each (output left, output right,
// cell gain): a failure names the first float index that differs.
::testing::AssertionResult sameBits (const std::vector<Step>& expected, const std::vector<Step>& actual)
{
    static_assert (sizeof (Step) == 3 * sizeof (float));
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << expected.size() << " steps expected, got " << actual.size();
    if (expected.empty())
        return ::testing::AssertionSuccess();
    return ExactFloat::sameSamples (&expected.data()->outLeft, &actual.data()->outLeft, 3 * expected.size());
}

float gainDb (float gain)
{
    return 20.0f * std::log10 (gain);
}

// A step through each of the model's one-pole smoothers, applied as the model
// applies its coefficient, covers 1 - 1/e of the way after one time constant
// at any rate: the time constant measured from the step response is the one
// the smoother is meant to have. The output low-pass's constant is that of its
// 20 kHz corner.
TEST (GainCellModel, SmoothersFollowTheirTimeConstants)
{
    struct Smoother
    {
        const char* name;
        float GainCellModel::*coefficient;
        double timeConstantSeconds;
        bool coefficientIsTheStep; // false: the coefficient is the part of the distance kept per sample
        double tolerance;          // relative, covering the coefficient's float precision
    };
    const Smoother smoothers[] = {
        { "fast cell rising", &GainCellModel::fastAttackCoeff, 1.3242e-3, false, 1.0e-3 },
        { "fast cell falling", &GainCellModel::fastReleaseCoeff, 1.782562e-3, false, 1.0e-3 },
        { "slow cell rising", &GainCellModel::slowAttackCoeff, 28.01142e-3, false, 1.0e-3 },
        { "slow cell falling", &GainCellModel::slowReleaseCoeff, 26.26018e-3, false, 1.0e-3 },
        // Near 1 a float keeps fewer digits of 1 - coefficient than the memory's
        // slow decay needs at high rates.
        { "timing memory decay", &GainCellModel::memoryDecayCoeff, 5.898, false, 0.1 },
        { "output low-pass", &GainCellModel::outputSmoothCoeff, 1.0 / (2.0 * 3.141592653589793 * 20000.0), true,
          1.0e-3 },
    };

    // Steps a smoother keeping `kept` of the distance per sample for about one
    // time constant, and returns the time constant that explains how far it got.
    const auto measuredSeconds = [] (double kept, double timeConstantSeconds, double rate) {
        const auto samples = std::max (1L, std::lround (timeConstantSeconds * rate));
        double level = 0.0;
        for (long i = 0; i < samples; ++i)
            level = (level - 1.0) * kept + 1.0;
        return static_cast<double> (samples) / -std::log (1.0 - level) / rate;
    };

    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        GainCellModel model;
        model.fastCell = 0.25f;
        model.attackStep = 0.125f;
        model.setSampleRate (rate);
        EXPECT_EQ (model.sampleRate, rate);

        for (const auto& smoother : smoothers)
        {
            const double coefficient = model.*smoother.coefficient;
            const double kept = smoother.coefficientIsTheStep ? 1.0 - coefficient : coefficient;
            EXPECT_NEAR (measuredSeconds (kept, smoother.timeConstantSeconds, rate) / smoother.timeConstantSeconds, 1.0,
                         smoother.tolerance)
                << smoother.name << " at " << rate << " Hz";
        }

        // Setting the rate leaves the state and the settings alone.
        EXPECT_EQ (model.fastCell, 0.25f);
        EXPECT_EQ (model.attackStep, 0.125f);
    }

    // Anything at or below 1 Hz, NaN included, runs as 1 Hz, where every
    // smoother but the memory's forgets (all but) at once.
    GainCellModel atOneHertz;
    atOneHertz.setSampleRate (1.0);
    EXPECT_EQ (atOneHertz.fastAttackCoeff, 0.0f);
    EXPECT_LT (atOneHertz.slowReleaseCoeff, 1.0e-12f);
    EXPECT_EQ (atOneHertz.outputSmoothCoeff, 1.0f);
    // There the memory's coefficient is far from 1, and its time constant exact.
    EXPECT_NEAR (measuredSeconds (atOneHertz.memoryDecayCoeff, 5.898, 1.0) / 5.898, 1.0, 1.0e-3);

    for (const double rate : { 0.5, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        GainCellModel model;
        model.setSampleRate (rate);
        EXPECT_EQ (model.sampleRate, 1.0) << rate;
        EXPECT_EQ (model.fastAttackCoeff, atOneHertz.fastAttackCoeff) << rate;
        EXPECT_EQ (model.fastReleaseCoeff, atOneHertz.fastReleaseCoeff) << rate;
        EXPECT_EQ (model.slowAttackCoeff, atOneHertz.slowAttackCoeff) << rate;
        EXPECT_EQ (model.slowReleaseCoeff, atOneHertz.slowReleaseCoeff) << rate;
        EXPECT_EQ (model.memoryDecayCoeff, atOneHertz.memoryDecayCoeff) << rate;
        EXPECT_EQ (model.outputSmoothCoeff, atOneHertz.outputSmoothCoeff) << rate;
    }
}

TEST (GainCellModel, ResetClearsStateOnly)
{
    auto settings = defaultModelSettings();
    settings.ratio = 10.0f;
    auto model = preparedModel (48000.0, settings);
    run (model, noiseFrames (2000, 1.0f, 1.0f));
    ASSERT_LT (model.cellGain, 1.0f);

    const GainCellModel before = model;
    model.resetState();

    EXPECT_EQ (model.fastCell, 0.0f);
    EXPECT_EQ (model.slowCell, 0.0f);
    EXPECT_EQ (model.timingMemory, 0.0f);
    EXPECT_EQ (model.outputStateLeft, 0.0f);
    EXPECT_EQ (model.outputStateRight, 0.0f);
    EXPECT_EQ (model.cellGain, 1.0f);
    EXPECT_EQ (model.fastAttackCoeff, before.fastAttackCoeff);
    EXPECT_EQ (model.outputSmoothCoeff, before.outputSmoothCoeff);
    EXPECT_EQ (model.feedbackMix, before.feedbackMix);
    EXPECT_EQ (model.attackStep, before.attackStep);
}

// The static gain from input to output, in dB: the output-gain setting plus
// 0.5703 dB (the output scale less the setting's 30 dB offset), with the
// ratio's make-up and the cell's gain.
double staticGainDb (const GainCellModel& model, const ModelSettings& settings)
{
    return settings.outputGain + 0.5703 + 20.0 * std::log10 (static_cast<double> (model.ratioMakeupGain))
           + 20.0 * std::log10 (static_cast<double> (model.cellGain));
}

double levelDb (float out, float in)
{
    return 20.0 * std::log10 (static_cast<double> (out) / static_cast<double> (in));
}

// Once the output low-pass has settled, output over input is the static gain,
// whatever the cell is doing at the time.
TEST (GainCellModel, OutputOverInputIsTheStaticGain)
{
    struct Case
    {
        float ratio, threshold, outputGain, input;
    };
    const Case cases[] = {
        { 2.0f, 0.0f, 0.0f, 0.001f },   // below threshold: the cell at rest
        { 6.0f, 0.0f, 12.0f, 0.01f },   // the output gain
        { 10.0f, -30.0f, -6.0f, 0.5f }, // deep in compression
        { 4.0f, -20.0f, 24.0f, -0.3f }, // a negative input
    };

    for (const auto& c : cases)
    {
        auto settings = defaultModelSettings();
        settings.ratio = c.ratio;
        settings.threshold = c.threshold;
        settings.outputGain = c.outputGain;
        auto model = preparedModel (48000.0, settings);
        const auto steps = run (model, constantFrames (48000, c.input, c.input));

        EXPECT_NEAR (levelDb (steps.back().outLeft, c.input), staticGainDb (model, settings), 1.0e-3)
            << "ratio " << c.ratio << ", threshold " << c.threshold << ", output gain " << c.outputGain;
        EXPECT_EQ (steps.back().outLeft, steps.back().outRight);
    }
}

// From the reset state the cell is exactly at rest and the output low-pass
// starts from zero: the first output is its first step, outputSmoothCoeff of
// the way to the static gain.
TEST (GainCellModel, FirstSampleFromResetState)
{
    auto settings = defaultModelSettings();
    settings.ratio = 10.0f;
    settings.outputGain = 6.0f;
    auto model = preparedModel (48000.0, settings);

    const float inLeft = 0.4f;
    const float inRight = -0.7f;
    float outLeft, outRight;
    model.processSampleStereo (inLeft, inRight, outLeft, outRight);

    EXPECT_EQ (model.cellGain, 1.0f);
    const auto gain = std::pow (10.0, staticGainDb (model, settings) / 20.0);
    EXPECT_NEAR (outLeft / (inLeft * gain), model.outputSmoothCoeff, 1.0e-5);
    EXPECT_NEAR (outRight / (inRight * gain), model.outputSmoothCoeff, 1.0e-5);
}

// One detector level for both channels: a signal in either channel alone
// reduces both by the same gain as the same signal in both.
TEST (GainCellModel, StereoLink)
{
    const auto noise = noiseFrames (9600, 0.8f, 0.0f);
    std::vector<Frame> both, rightOnly;
    for (const auto& f : noise)
    {
        both.push_back ({ f.left, f.left });
        rightOnly.push_back ({ 0.0f, f.left });
    }

    for (const int mode : { 0, 1, 2 })
    {
        auto settings = defaultModelSettings();
        settings.arMode = mode;
        settings.threshold = -30.0f;
        auto leftModel = preparedModel (48000.0, settings);
        auto bothModel = leftModel;
        auto rightModel = leftModel;
        const auto left = run (leftModel, noise);
        const auto stereo = run (bothModel, both);
        const auto right = run (rightModel, rightOnly);

        ASSERT_LT (stereo.back().cellGain, 0.5f) << "the signal must compress";
        for (std::size_t i = 0; i < noise.size(); ++i)
        {
            ASSERT_EQ (left[i].cellGain, stereo[i].cellGain) << "mode " << mode << ", sample " << i;
            ASSERT_EQ (right[i].cellGain, stereo[i].cellGain) << "mode " << mode << ", sample " << i;
            ASSERT_EQ (left[i].outRight, 0.0f);
            ASSERT_EQ (right[i].outLeft, 0.0f);
            ASSERT_EQ (left[i].outLeft, stereo[i].outRight);
        }
    }
}

TEST (GainCellModel, FixedModeIgnoresTimingMemory)
{
    std::vector<Frame> frames = noiseFrames (4800, 0.9f, 0.3f, 7);
    const auto quiet = constantFrames (4800, 0.0f, 0.0f);
    frames.insert (frames.end(), quiet.begin(), quiet.end());
    const auto more = noiseFrames (4800, 0.05f, 0.5f, 8);
    frames.insert (frames.end(), more.begin(), more.end());

    auto settings = defaultModelSettings();
    settings.arMode = 0;
    auto reference = preparedModel (48000.0, settings);
    const auto expected = run (reference, frames);

    for (const float timeSetting : { 0.0f, 10.0f })
    {
        settings.attack = timeSetting;
        settings.release = 10.0f - timeSetting;
        auto model = preparedModel (48000.0, settings);
        model.memoryDecayCoeff = 0.5f;
        model.timingMemory = 0.7f;
        EXPECT_TRUE (sameBits (run (model, frames), expected)) << timeSetting;
        EXPECT_EQ (model.timingMemory, 0.7f);
    }
}

// From silence to a level that saturates the detector: mode 1 drives the cells
// fully at once, mode 2 lets the drive climb by attackStep per sample.
TEST (GainCellModel, RisingLevelInstantVersusSlewed)
{
    auto settings = defaultModelSettings();
    settings.threshold = -40.0f;
    const auto loud = constantFrames (480, 1.0f, 1.0f);

    settings.arMode = 1;
    auto instant = preparedModel (48000.0, settings);
    float l, r;
    instant.processSampleStereo (1.0f, 1.0f, l, r);
    EXPECT_EQ (instant.fastCell, (0.0f - 1.0f) * instant.fastAttackCoeff + 1.0f);
    EXPECT_EQ (instant.timingMemory, instant.attackStep);

    settings.arMode = 2;
    auto slewed = preparedModel (48000.0, settings);
    float memory = 0.0f;
    for (int i = 0; i < 480; ++i)
    {
        slewed.processSampleStereo (1.0f, 1.0f, l, r);
        memory = memory + slewed.attackStep;
        ASSERT_EQ (slewed.timingMemory, memory) << i;
    }

    run (instant, std::vector<Frame> (loud.begin() + 1, loud.end()));
    // After 10 ms: about -41 dB with the full drive, about -10 dB on the ramp.
    EXPECT_LT (gainDb (instant.cellGain), -35.0f);
    EXPECT_GT (gainDb (slewed.cellGain), -15.0f);
}
// Mode 1 on a rising level passes the branch's candidate (memory + attackStep)
// when that exceeds the level, and the level itself otherwise; the memory
// takes the smaller of the two.
TEST (GainCellModel, FixedManualModeDrivesWithRisingCandidate)
{
    auto settings = defaultModelSettings();
    settings.threshold = -30.0f;
    const float input = 0.3f;

    // Measure the detector level of the first sample: in mode 2 with an empty
    // memory and a step of 1 the memory takes the level itself.
    settings.arMode = 2;
    auto probe = preparedModel (48000.0, settings);
    probe.attackStep = 1.0f;
    float l, r;
    probe.processSampleStereo (input, input, l, r);
    const float level = probe.timingMemory;
    ASSERT_GT (level, 0.1f);
    ASSERT_LT (level, 0.9f);

    struct Case
    {
        const char* what;
        float in, memory, attackStep, expectedMemory, expectedDrive;
    };
    const float s = 0.5f * level;
    const Case cases[] = {
        { "candidate above level", input, s, level, level, s + level },
        { "candidate below level", input, s, 0.25f * level, s + 0.25f * level, level },
        { "silence, empty memory", 0.0f, 0.0f, 0.3f, 0.0f, 0.3f },
    };

    for (const auto& c : cases)
    {
        settings.arMode = 1;
        auto model = preparedModel (48000.0, settings);
        model.timingMemory = c.memory;
        model.attackStep = c.attackStep;
        model.processSampleStereo (c.in, c.in, l, r);

        const float w = GainCellModel::interpolateLin (c.expectedDrive, GainCellModel::table13Lin, 252);
        EXPECT_EQ (model.timingMemory, c.expectedMemory) << c.what;
        EXPECT_EQ (model.fastCell, (0.0f - w) * model.fastAttackCoeff + w) << c.what;
    }
}

// After a long loud passage mode 1 holds the gain down while the memory decays;
// after a short burst the memory has barely charged and the gain recovers with
// the cells, as in mode 0.
TEST (GainCellModel, FixedManualModeHoldsAfterLongPassage)
{
    struct Case
    {
        int burstSamples;
        bool held;
    };
    const Case cases[] = { { 96000, true }, { 480, false } };

    for (const auto& c : cases)
    {
        float recovered[2] {};
        for (const int mode : { 0, 1 })
        {
            auto settings = defaultModelSettings();
            settings.threshold = -30.0f;
            settings.arMode = mode;
            auto model = preparedModel (48000.0, settings);
            run (model, constantFrames (c.burstSamples, 0.8f, 0.8f));
            ASSERT_LT (gainDb (model.cellGain), -30.0f);
            run (model, constantFrames (9600, 0.01f, 0.01f));
            recovered[mode] = gainDb (model.cellGain);
        }
        EXPECT_GT (recovered[0], -3.0f) << c.burstSamples;
        if (c.held)
            EXPECT_LT (recovered[1], -25.0f) << c.burstSamples;
        else
            EXPECT_NEAR (recovered[1], recovered[0], 0.1f) << c.burstSamples;
    }
}

// A detector driven far past saturation charges both cells fully: the gain
// settles at the cell's floor, and silence brings it back to unity.
TEST (GainCellModel, SaturatesAtCellFloorAndRecovers)
{
    auto settings = defaultModelSettings();
    settings.arMode = 0;
    auto model = preparedModel (48000.0, settings);
    model.detectorGain = 1000.0f;

    float lowest = 1.0f;
    for (const auto& s : run (model, constantFrames (48000, 1.0f, -1.0f)))
        lowest = std::fmin (lowest, s.cellGain);

    EXPECT_NEAR (model.cellGain, 0.0078129f, 2e-7f);
    EXPECT_NEAR (gainDb (model.cellGain), -42.14f, 0.005f);
    EXPECT_GE (lowest, 0.0078129f);
    EXPECT_GT (model.fastCell, 0.9999f);
    EXPECT_GT (model.slowCell, 0.9999f);

    run (model, constantFrames (48000, 0.0f, 0.0f));
    EXPECT_NEAR (model.cellGain, 1.0f, 1e-6f);
}

// cellGain is the gain of the charges a step starts from, and that step's
// output carries it; the charges the step leaves act from the next step on.
// The cases start where the gain is known without the gain law: at rest the
// cell passes the signal unchanged, fully charged it sits at its floor.
TEST (GainCellModel, CellGainIsTheGainOfThisStep)
{
    struct Case
    {
        const char* what;
        float charge, input;
        float gain, tolerance;
        bool nextGainIsLower;
    };
    const Case cases[] = {
        // A loud step charges the cells, yet its own output is not reduced.
        { "from rest, loud", 0.0f, 1.0f, 1.0f, 0.0f, true },
        // A quiet step lets the cells fall, yet its own output stays at the floor.
        { "fully charged, quiet", 1.0f, 0.001f, 0.0078129f, 2.0e-7f, false },
    };

    for (const auto& c : cases)
    {
        auto settings = defaultModelSettings();
        settings.arMode = 0;
        settings.threshold = -40.0f;
        auto model = preparedModel (48000.0, settings);
        model.fastCell = c.charge;
        model.slowCell = c.charge;
        model.outputSmoothCoeff = 1.0f; // output = target, so the gain is visible in it

        float l, r;
        model.processSampleStereo (c.input, c.input, l, r);
        const auto gain = model.cellGain;

        EXPECT_NEAR (gain, c.gain, c.tolerance) << c.what;
        EXPECT_NEAR (levelDb (l, c.input), staticGainDb (model, settings), 1.0e-3) << c.what;
        EXPECT_NE (model.fastCell, c.charge) << c.what << ": the step moves the charges";

        model.processSampleStereo (c.input, c.input, l, r);
        EXPECT_EQ (model.cellGain < gain, c.nextGainIsLower) << c.what << ": the next step has the moved charges' gain";
    }
}

TEST (GainCellModel, NonFiniteSamplesRunAsSilence)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    auto dirty = noiseFrames (4800, 0.9f, 0.9f, 3);
    auto clean = dirty;
    const struct
    {
        std::size_t index;
        Frame frame;
    } faults[] = { { 10, { nan, 0.5f } }, { 11, { 0.5f, inf } },    { 500, { -inf, -inf } },
                   { 501, { inf, nan } }, { 2000, { -nan, 0.2f } }, { 4799, { nan, nan } } };
    for (const auto& f : faults)
    {
        dirty[f.index] = f.frame;
        clean[f.index] = { std::isfinite (f.frame.left) ? f.frame.left : 0.0f,
                           std::isfinite (f.frame.right) ? f.frame.right : 0.0f };
    }

    for (const int mode : { 0, 1, 2 })
    {
        auto settings = defaultModelSettings();
        settings.arMode = mode;
        settings.threshold = -20.0f;
        auto dirtyModel = preparedModel (48000.0, settings);
        auto cleanModel = dirtyModel;
        EXPECT_TRUE (sameBits (run (dirtyModel, dirty), run (cleanModel, clean))) << mode;
        EXPECT_EQ (std::memcmp (&dirtyModel, &cleanModel, sizeof dirtyModel), 0) << mode;
    }
}

// Settled values at 48 kHz, mode 0, after one second of a constant input.
TEST (GainCellModel, SettledExamples)
{
    struct Example
    {
        const char* what;
        float ratio, threshold, left, right;
        float gain, gainDb, outLeft, outRight;
    };
    const Example examples[] = {
        { "0.5 both", 4, -20, 0.5f, 0.5f, 0.11714f, -18.63f, 0.06047f, 0.06047f },
        { "-0.5 both", 4, -20, -0.5f, -0.5f, 0.11171f, -19.04f, -0.05766f, -0.05766f },
        { "0.5 left only", 4, -20, 0.5f, 0.0f, 0.11714f, -18.63f, 0.06047f, 0.0f },
        { "ratio 10, threshold 0", 10, 0, 0.5f, 0.5f, 0.52933f, -5.53f, 0.24777f, 0.24777f },
    };

    for (const auto& e : examples)
    {
        auto settings = defaultModelSettings();
        settings.arMode = 0;
        settings.ratio = e.ratio;
        settings.threshold = e.threshold;
        auto model = preparedModel (48000.0, settings);
        const Step last = run (model, constantFrames (48000, e.left, e.right)).back();

        EXPECT_NEAR (last.cellGain, e.gain, 5e-6f) << e.what;
        EXPECT_NEAR (gainDb (last.cellGain), e.gainDb, 5e-3f) << e.what;
        EXPECT_NEAR (last.outLeft, e.outLeft, 5e-6f) << e.what;
        EXPECT_NEAR (last.outRight, e.outRight, 5e-6f) << e.what;
    }
}

// Random settings per block and inputs from silence to far beyond full scale:
// the charges and the memory stay in [0, 1], the gain in (0, 1], the output finite.
TEST (GainCellModel, StateStaysInRange)
{
    SeededNoise noise (99);
    const auto uniform = [&noise] (float lo, float hi) { return lo + (hi - lo) * 0.5f * (noise.next (1.0f) + 1.0f); };

    GainCellModel model;
    model.setSampleRate (44100.0);
    model.resetState();
    for (int block = 0; block < 400; ++block)
    {
        auto s = defaultModelSettings();
        s.ratio = uniform (2.0f, 10.0f);
        s.threshold = uniform (-40.0f, 10.0f);
        s.attack = uniform (0.0f, 10.0f);
        s.release = uniform (0.0f, 10.0f);
        s.arMode = block % 3;
        s.outputGain = uniform (-24.0f, 24.0f);
        applyCompressorSettings (model, s);

        const float peak = std::pow (10.0f, uniform (-6.0f, 6.0f));
        for (int i = 0; i < 256; ++i)
        {
            float l, r;
            model.processSampleStereo (noise.next (peak), noise.next (peak), l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
            ASSERT_GE (model.fastCell, 0.0f);
            ASSERT_LE (model.fastCell, 1.0f);
            ASSERT_GE (model.slowCell, 0.0f);
            ASSERT_LE (model.slowCell, 1.0f);
            ASSERT_GE (model.timingMemory, 0.0f);
            ASSERT_LE (model.timingMemory, 1.0f);
            ASSERT_GT (model.cellGain, 0.0f);
            ASSERT_LE (model.cellGain, 1.0f);
        }
    }
}
} // namespace
