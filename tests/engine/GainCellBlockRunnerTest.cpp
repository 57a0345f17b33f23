// The block runner against stepping the model one sample at a time: the
// shortcut through settled silence must give the same output bits, cell gain
// and state, wherever the state settles.
#include "engine/GainCellBlockRunner.h"
#include "ExactFloat.h"
#include "ModelSettings.h"
#include "ScopedFlushToZero.h"
#include "SeededNoise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace
{
using ExactFloat::sameBits;
using ExactFloat::sameFloatBits;

::testing::AssertionResult sameState (const GainCellModel& a, const GainCellModel& b)
{
    const auto same = sameBits (a.fastCell, b.fastCell) && sameBits (a.slowCell, b.slowCell)
                      && sameBits (a.timingMemory, b.timingMemory) && sameBits (a.outputStateLeft, b.outputStateLeft)
                      && sameBits (a.outputStateRight, b.outputStateRight) && sameBits (a.cellGain, b.cellGain);
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "state (fast, slow, memory, outputs, gain) " << a.fastCell << " "
                                         << a.slowCell << " " << a.timingMemory << " " << a.outputStateLeft << " "
                                         << a.outputStateRight << " " << a.cellGain << " against " << b.fastCell << " "
                                         << b.slowCell << " " << b.timingMemory << " " << b.outputStateLeft << " "
                                         << b.outputStateRight << " " << b.cellGain;
}

float stepPlainly (GainCellModel& model, std::vector<float>& left, std::vector<float>& right)
{
    auto minGain = 1.0f;
    for (size_t i = 0; i < left.size(); ++i)
    {
        model.processSampleStereo (left[i], right[i], left[i], right[i]);
        minGain = std::min (model.cellGain, minGain);
    }
    return minGain;
}

// Runs both ways over interleaved frames, whose layout the runner also takes.
void expectSameAsPlainSteps (GainCellModel& runnerModel, GainCellModel& plainModel, const std::vector<float>& left,
                             const std::vector<float>& right, const char* what)
{
    SCOPED_TRACE (what);
    auto plainLeft = left, plainRight = right;
    std::vector<float> frames;
    for (size_t i = 0; i < left.size(); ++i)
        frames.insert (frames.end(), { left[i], right[i] });

    const auto plainMin = stepPlainly (plainModel, plainLeft, plainRight);
    const auto runnerMin =
        GainCellBlockRunner::run<2> (runnerModel, frames.data(), frames.data() + 1, static_cast<int> (left.size()));

    EXPECT_TRUE (sameFloatBits (plainMin, runnerMin));
    EXPECT_TRUE (sameState (runnerModel, plainModel));
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_TRUE (sameFloatBits (plainLeft[i], frames[2 * i])) << "left " << i;
        ASSERT_TRUE (sameFloatBits (plainRight[i], frames[2 * i + 1])) << "right " << i;
    }
}

TEST (GainCellBlockRunner, SilenceAfterSoundMatchesPlainSteps)
{
    ScopedFlushToZero flushToZero;
    SeededNoise noise (1);

    struct Case
    {
        const char* name;
        int arMode;
        float threshold;
    };
    const Case cases[] = { { "fixed timing", 0, -30.0f }, { "manual timing", 2, -20.0f }, { "fixed/manual", 1, 0.0f } };

    for (const auto& c : cases)
    {
        auto settings = defaultModelSettings();
        settings.arMode = c.arMode;
        settings.threshold = c.threshold;
        auto runnerModel = preparedModel (48000.0, settings);
        auto plainModel = runnerModel;

        // Sound, then silence that runs until long after the state settled,
        // with a single zero frame and signed zeros in between.
        auto left = noise.samples (4800, 0.8f), right = noise.samples (4800, 0.8f);
        left.resize (48000 * 20, 0.0f);
        right.resize (48000 * 20, 0.0f);
        left[5000] = 0.5f;
        right[100000] = -0.0f;
        left[150000] = -0.0f;
        right[200000] = 0.25f;
        expectSameAsPlainSteps (runnerModel, plainModel, left, right, c.name);

        // The state has reached its fixed point for silence.
        auto probe = plainModel;
        float outLeft, outRight;
        probe.processSampleStereo (0.0f, 0.0f, outLeft, outRight);
        EXPECT_TRUE (sameState (probe, plainModel)) << c.name << ": the silence was long enough to settle";
    }
}

TEST (GainCellBlockRunner, SilenceSettlingAwayFromZeroMatchesPlainSteps)
{
    ScopedFlushToZero flushToZero;

    // The slowest release at 768 kHz: the release step is a tiny negative
    // number, so the timing memory decays towards a small positive value
    // instead of zero, and the cells follow its drive.
    auto settings = defaultModelSettings();
    settings.arMode = 2;
    settings.release = 10.0f;
    auto model = preparedModel (768000.0, settings);
    ASSERT_LT (model.releaseStep, 0.0f);

    // Start the memory where its own recurrence comes to rest.
    auto memory = 0.01f;
    for (int i = 0; i < 100000000; ++i)
    {
        const auto next = memory * model.memoryDecayCoeff - model.releaseStep;
        if (sameBits (next, memory))
            break;
        memory = next;
    }
    model.timingMemory = memory;
    ASSERT_GT (memory, 0.0f);

    // The cells charge from zero towards the memory's drive and settle there.
    auto runnerModel = model, plainModel = model;
    std::vector<float> left (768000 * 4, 0.0f), right (768000 * 4, 0.0f);
    expectSameAsPlainSteps (runnerModel, plainModel, left, right, "settling away from zero");

    auto probe = plainModel;
    float outLeft, outRight;
    probe.processSampleStereo (0.0f, 0.0f, outLeft, outRight);
    ASSERT_TRUE (sameState (probe, plainModel)) << "the silence was long enough to settle";
    EXPECT_GT (plainModel.timingMemory, 0.0f);
    EXPECT_GT (plainModel.fastCell + plainModel.slowCell, 0.0f) << "the cells hold a charge at rest";
    EXPECT_LT (plainModel.cellGain, 1.0f);
}
} // namespace
