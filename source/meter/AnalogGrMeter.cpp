#include "AnalogGrMeter.h"

#include "engine/FloatBits.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float scaleStartAngle = 7.0f * pi / 6.0f; // -20 dB
constexpr float scaleEndAngle = 11.0f * pi / 6.0f;  // 0 dB

constexpr float attackCoefficient = 0.28f;  // towards more reduction
constexpr float releaseCoefficient = 0.08f; // back towards 0 dB
constexpr float snapThresholdDb = 0.001f;

constexpr float majorTickValues[] = { -20.0f, -14.0f, -10.0f, -6.0f, -4.0f, -2.0f, 0.0f };

bool isMajorTick (float db)
{
    return std::find (std::begin (majorTickValues), std::end (majorTickValues), db) != std::end (majorTickValues);
}

// Bit for bit: any change of a value, however small, counts.
bool sameValue (float a, float b)
{
    return floatbits::toBits (a) == floatbits::toBits (b);
}

juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::cos (angle), cy + radius * std::sin (angle) };
}
} // namespace

AnalogGrMeter::AnalogGrMeter()
{
    startTimer (16);
}

AnalogGrMeter::~AnalogGrMeter() = default;

void AnalogGrMeter::setGainReductionDb (float db)
{
    targetDb = db;

    // A resting needle sleeps (see timerCallback); a new target wakes it.
    if (! isTimerRunning() && ! sameValue (targetDb, displayedDb))
        startTimer (16);
}

float AnalogGrMeter::angleForDb (float db) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, (db + 20.0f) / 20.0f);
    return scaleStartAngle + t * (scaleEndAngle - scaleStartAngle);
}

void AnalogGrMeter::timerCallback()
{
    const auto previousDb = displayedDb;
    const auto diff = targetDb - displayedDb;

    if (std::abs (diff) < snapThresholdDb)
        displayedDb = targetDb;
    else
        displayedDb += (diff < 0.0f ? attackCoefficient : releaseCoefficient) * diff;

    // The drawing depends on nothing else that changes, so a needle at rest
    // would redraw the same pixels: skip that repaint (and the editor
    // background's under this transparent component).
    if (! sameValue (displayedDb, previousDb))
        repaint();

    // Once the needle sits on its target every further tick leaves it there,
    // so the timer stops until the target changes: an idle editor wakes
    // nothing 62.5 times a second.
    if (sameValue (displayedDb, targetDb))
        stopTimer();
}

void AnalogGrMeter::paint (juce::Graphics& g)
{
    const auto innerWidth = std::max (0.0f, static_cast<float> (getWidth()) - 4.0f);
    const auto innerHeight = std::max (0.0f, static_cast<float> (getHeight()) - 4.0f);
    const juce::Rectangle<float> face (2.0f, 2.0f, innerWidth, innerHeight);
    constexpr float cornerSize = 10.0f;

    const auto cx = 2.0f + 0.5f * innerWidth;
    const auto cy = 2.0f + 0.84f * innerHeight;
    const auto radius = std::min (0.82f * innerHeight, 0.42f * innerWidth);

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (face.translated (0.0f, 2.0f), cornerSize);

    juce::ColourGradient faceGradient (juce::Colour (0xffe9c88a), 2.0f, 2.0f, juce::Colour (0xff856738), 2.0f,
                                       2.0f + innerHeight, false);
    faceGradient.addColour (0.45, juce::Colour (0xffc8a66e));
    faceGradient.addColour (0.75, juce::Colour (0xff997946));
    g.setGradientFill (faceGradient);
    g.fillRoundedRectangle (face, cornerSize);

    g.setColour (juce::Colour (0xfffff4d0).withAlpha (0.35f));
    g.fillRoundedRectangle (face.withHeight (0.45f * innerHeight), cornerSize);

    g.setColour (juce::Colour (0xff3a2d1b).withAlpha (0.8f));
    g.drawRoundedRectangle (face, cornerSize, 1.3f);

    // addCentredArc measures angles clockwise from 12 o'clock: the scale runs
    // from -pi/3 (-20 dB) through 0 (straight up) to +pi/3 (0 dB).
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, -pi / 3.0f, pi / 3.0f, true);
    g.setColour (juce::Colour (0xff40321e));
    g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setFont (juce::FontOptions (11.5f, juce::Font::bold));
    g.setColour (juce::Colour (0xff302617));

    for (const auto db : majorTickValues)
    {
        const auto angle = angleForDb (db);
        g.drawLine (juce::Line<float> (polar (cx, cy, radius - 8.0f, angle), polar (cx, cy, radius + 1.0f, angle)),
                    1.2f);

        const auto labelCentre = polar (cx, cy, radius - 20.0f, angle);
        g.drawFittedText (juce::String (static_cast<int> (db)), static_cast<int> (labelCentre.x) - 14,
                          static_cast<int> (labelCentre.y) - 8, 28, 16, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colour (0xff483822).withAlpha (0.7f));

    for (int n = 1; n <= 19; ++n)
    {
        const auto db = -static_cast<float> (n);

        if (isMajorTick (db))
            continue;

        const auto angle = angleForDb (db);
        g.drawLine (juce::Line<float> (polar (cx, cy, radius - 4.5f, angle), polar (cx, cy, radius + 0.5f, angle)),
                    1.0f);
    }

    // A thin wedge from 9 px behind the pivot to the scale, 0.056 rad wide at its tip.
    const auto needleAngle = angleForDb (displayedDb);
    const auto needleLength = radius - 13.0f;
    juce::Path needle;
    needle.startNewSubPath (polar (cx, cy, -9.0f, needleAngle));
    needle.lineTo (polar (cx, cy, needleLength, needleAngle - 0.028f));
    needle.lineTo (polar (cx, cy, needleLength, needleAngle + 0.028f));
    needle.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillPath (needle, juce::AffineTransform::translation (1.2f, 1.6f));

    g.setColour (juce::Colour (0xffebe6dc));
    g.fillPath (needle);

    g.setColour (juce::Colour (0xff28221c));
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

    g.setColour (juce::Colour (0xffdcc48c));
    g.fillEllipse (cx - 3.2f, cy - 3.2f, 6.4f, 6.4f);

    const auto nameStripHeight = std::min (innerHeight, 18.0f);
    g.setColour (juce::Colour (0xff362a1a));
    g.setFont (juce::FontOptions (12.0f, juce::Font::bold));
    g.drawText (
        "Q9R",
        juce::Rectangle<float> (2.0f, 2.0f + innerHeight - nameStripHeight, innerWidth, nameStripHeight).toNearestInt(),
        juce::Justification::centred, true);
}
