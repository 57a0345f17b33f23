#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using EditorTest::isNear;

constexpr float pi = juce::MathConstants<float>::pi;

// Ticks until the needle rests exactly on `db` (the snap makes that finite).
void settle (AnalogGrMeter& meter, float db)
{
    meter.setGainReductionDb (db);
    for (int i = 0; i < 1000 && ! juce::exactlyEqual (meter.getDisplayedDb(), db); ++i)
        meter.timerCallback();
}

TEST (AnalogGrMeter, StartsAtRestAndOnlyTheTimerMovesTheNeedle)
{
    AnalogGrMeter meter;
    EXPECT_EQ (meter.getTargetDb(), 0.0f);
    EXPECT_EQ (meter.getDisplayedDb(), 0.0f);

    meter.setGainReductionDb (-6.0f);
    EXPECT_EQ (meter.getTargetDb(), -6.0f);
    EXPECT_EQ (meter.getDisplayedDb(), 0.0f);
}

TEST (AnalogGrMeter, NeedleBallistics)
{
    struct Case
    {
        float from, target;
        std::vector<float> afterEachTick;
    };

    const Case cases[] = {
        // Towards more reduction: 28 % of the distance per tick.
        { 0.0f, -20.0f, { -5.6f, -9.632f } },
        // Back towards 0 dB: 8 % per tick.
        { -20.0f, 0.0f, { -18.4f, -16.928f } },
        // The target beyond the scale is followed unlimited.
        { 0.0f, -30.0f, { -8.4f } },
        // Differences below 0.001 dB snap onto the target.
        { -6.0f, -6.0009f, { -6.0009f } },
        { -6.0f, -5.9991f, { -5.9991f } },
        // Just above the snap threshold the step still applies.
        { -6.0f, -6.0015f, { -6.0f - 0.28f * 0.0015f } },
    };

    for (const auto& c : cases)
    {
        AnalogGrMeter meter;
        settle (meter, c.from);
        ASSERT_EQ (meter.getDisplayedDb(), c.from);

        meter.setGainReductionDb (c.target);
        for (size_t tick = 0; tick < c.afterEachTick.size(); ++tick)
        {
            meter.timerCallback();
            EXPECT_NEAR (meter.getDisplayedDb(), c.afterEachTick[tick], 2.0e-5f)
                << c.from << " -> " << c.target << ", tick " << tick + 1;
        }
    }

    // Settling ends exactly on the target, on the fast and on the slow side.
    for (const auto target : { -13.7f, -0.25f, 0.0f })
    {
        AnalogGrMeter meter;
        settle (meter, -20.0f);
        settle (meter, target);
        EXPECT_EQ (meter.getDisplayedDb(), target);
    }
}

TEST (AnalogGrMeter, ScaleAnglesAreLinearInDbAndPinnedAtTheEnds)
{
    const float left = 7.0f * pi / 6.0f, up = 1.5f * pi, right = 11.0f * pi / 6.0f;
    const std::pair<float, float> cases[] = {
        { -20.0f, left }, { -35.0f, left }, { -1000.0f, left }, { -10.0f, up }, { -15.0f, (left + up) / 2.0f },
        { 0.0f, right },  { 4.0f, right },
    };

    for (const auto& [db, angle] : cases)
        EXPECT_NEAR (AnalogGrMeter::angleForDb (db), angle, 1.0e-5f) << db;

    EXPECT_EQ (AnalogGrMeter::angleForDb (-35.0f), AnalogGrMeter::angleForDb (-20.0f));
    EXPECT_EQ (AnalogGrMeter::angleForDb (6.0f), AnalogGrMeter::angleForDb (0.0f));
}

// Probes of the 225 x 118 meter of the editor: face from (2, 2), 221 x 114;
// pivot (112.5, 97.76); scale radius 92.82.
struct MeterGeometry
{
    static constexpr float cx = 112.5f, cy = 97.76f, radius = 92.82f;

    // The pixel whose centre lies nearest to the point at `distance` along `angle`.
    static juce::Point<int> pixelAt (float distance, float angle)
    {
        return { static_cast<int> (std::floor (cx + distance * std::cos (angle))),
                 static_cast<int> (std::floor (cy + distance * std::sin (angle))) };
    }
};

juce::Image renderMeter (float settledDb)
{
    AnalogGrMeter meter;
    meter.setSize (225, 118);
    settle (meter, settledDb);
    return EditorTest::render (meter);
}

TEST (AnalogGrMeter, FaceScaleAndPivotColours)
{
    const auto image = renderMeter (-10.0f);
    const juce::Colour highlight = juce::Colour (0xfffff4d0).withAlpha (0.35f);

    const EditorTest::PixelProbe probes[] = {
        // The face's vertical gradient shows its stop colours at the stops'
        // rows (0.75 at y 87.5, 1.0 at the bottom); its upper 45% lies under
        // the glass highlight.
        { "face at its 0.75 stop", 20, 87, juce::Colour (0xff997946), 3 },
        { "face at its 0.75 stop, right", 205, 87, juce::Colour (0xff997946), 3 },
        { "face at the bottom", 20, 114, juce::Colour (0xff856738), 3 },
        { "face top under the highlight", 20, 4, juce::Colour (0xffe9c88a).overlaidWith (highlight), 3 },
        // Below the face: only its shadow, 2 px lower.
        { "face shadow", 60, 117, juce::Colours::black.withAlpha (0.35f), 3 },
        { "outside the face", 0, 60, juce::Colours::transparentBlack, 0 },
        // The -10 dB major tick runs straight up from radius r - 8 to r + 1.
        { "major tick", 112, 8, juce::Colour (0xff302617), 3 },
        { "pivot cap", 107, 97, juce::Colour (0xff28221c), 3 },
        { "pivot centre", 112, 97, juce::Colour (0xffdcc48c), 3 },
    };

    EditorTest::expectPixels (image, probes);
}

TEST (AnalogGrMeter, NeedlePointsAtTheShownValue)
{
    using G = MeterGeometry;
    const juce::Colour needle (0xffebe6dc);
    const float left = 7.0f * pi / 6.0f, up = 1.5f * pi, right = 11.0f * pi / 6.0f;

    struct Case
    {
        float shownDb;
        float needleAngle;
    };

    // Beyond the scale the needle rests at the nearer end.
    const Case cases[] = { { -20.0f, left }, { -35.0f, left }, { -10.0f, up }, { 0.0f, right }, { 3.0f, right } };

    for (const auto& c : cases)
    {
        const auto image = renderMeter (c.shownDb);

        for (const auto angle : { left, up, right })
        {
            // 60 px out the needle is over 3 px wide, so this pixel lies fully inside it.
            const auto pixel = G::pixelAt (60.0f, angle);
            const auto colour = image.getPixelAt (pixel.x, pixel.y);
            const auto expectNeedle = juce::approximatelyEqual (angle, c.needleAngle);

            EXPECT_EQ (isNear (colour, needle, 3), expectNeedle)
                << "shown " << c.shownDb << " dB, probe at " << pixel.x << "," << pixel.y << ": "
                << EditorTest::describe (colour);
        }
    }
}

TEST (AnalogGrMeter, ScaleNumbersAndNameRenderAsGlyphs)
{
    const auto image = renderMeter (-20.0f);
    const juce::Colour ink (0xff302617);

    // The -10 label box straight above the pivot: left = (int) cx - 14, top = (int) (cy - (r - 20)) - 8.
    EXPECT_GE (EditorTest::countPixelsNear (image, { 98, 16, 28, 16 }, ink, 40), 4);
    // The 0 dB label on the right end: centre at radius r - 20, angle 11 pi / 6.
    const auto zero = MeterGeometry::pixelAt (MeterGeometry::radius - 20.0f, 11.0f * pi / 6.0f);
    EXPECT_GE (EditorTest::countPixelsNear (image, { zero.x - 14, zero.y - 8, 28, 16 }, ink, 40), 2);

    // "Q9R" centred in the bottom strip, below the pivot cap and clear of the face border.
    EXPECT_GE (EditorTest::countPixelsNear (image, { 60, 104, 105, 10 }, juce::Colour (0xff362a1a), 30), 10);
}
} // namespace

namespace
{
// Counts the paints the framework performs on its own timer-driven repaints,
// and whether each covered the whole meter.
struct PaintCountingMeter : AnalogGrMeter
{
    int paints = 0;
    bool everyPaintWasWhole = true;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        everyPaintWasWhole = everyPaintWasWhole && g.getClipBounds() == getLocalBounds();
        AnalogGrMeter::paint (g);
    }
};

TEST (AnalogGrMeter, RepaintsOnlyWhileTheNeedleMoves)
{
    PaintCountingMeter meter;
    meter.setSize (225, 118);
    EditorTest::showOnScreen (meter);
    ASSERT_TRUE (EditorTest::pumpUntil ([&] { return meter.paints > 0; })) << "the shown meter is painted";

    // The window system may still expose the new window once or twice; a
    // meter that repaints on its own timer never has a quiet stretch.
    const auto hasQuietStretchWhileResting = [&meter] {
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            meter.paints = 0;
            EditorTest::pumpMessages (300); // about 18 ticks of the meter's timer
            if (meter.paints == 0)
                return true;
        }
        return false;
    };

    EXPECT_TRUE (hasQuietStretchWhileResting()) << "needle at rest at 0 dB";

    meter.paints = 0;
    meter.everyPaintWasWhole = true;
    meter.setGainReductionDb (-6.0f);
    EXPECT_TRUE (EditorTest::pumpUntil ([&] { return juce::exactlyEqual (meter.getDisplayedDb(), -6.0f); }));
    EXPECT_GT (meter.paints, 0) << "a moving needle is repainted";
    EXPECT_TRUE (meter.everyPaintWasWhole) << "each repaint redraws the whole meter, as a full repaint does";

    EXPECT_TRUE (hasQuietStretchWhileResting()) << "needle at rest at -6 dB";

    meter.removeFromDesktop();
}

} // namespace
