#include "AnalogGrMeter.h"

#include "palette/Palette.h"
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

// The face F is the bounds less 2 px on every side; the scale turns about a
// pivot 84 % of the way down it.
struct Face
{
    float innerWidth, innerHeight;
    juce::Rectangle<float> bounds;
    float cx, cy, radius;
};

Face faceOfSize (int width, int height)
{
    const auto innerWidth = std::max (0.0f, static_cast<float> (width) - 4.0f);
    const auto innerHeight = std::max (0.0f, static_cast<float> (height) - 4.0f);
    return { innerWidth,
             innerHeight,
             { 2.0f, 2.0f, innerWidth, innerHeight },
             2.0f + 0.5f * innerWidth,
             2.0f + 0.84f * innerHeight,
             std::min (0.82f * innerHeight, 0.42f * innerWidth) };
}

// Shadow, amber gradient, glass highlight over the top 45 % and border.
void paintFace (juce::Graphics& g, const Face& f)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (f.bounds.translated (0.0f, 2.0f), Palette::cornerSize);

    juce::ColourGradient faceGradient (juce::Colour (0xffe9c88a), 2.0f, 2.0f, juce::Colour (0xff856738), 2.0f,
                                       2.0f + f.innerHeight, false);
    faceGradient.addColour (0.45, juce::Colour (0xffc8a66e));
    faceGradient.addColour (0.75, juce::Colour (0xff997946));
    g.setGradientFill (faceGradient);
    g.fillRoundedRectangle (f.bounds, Palette::cornerSize);

    g.setColour (juce::Colour (0xfffff4d0).withAlpha (0.35f));
    g.fillRoundedRectangle (f.bounds.withHeight (0.45f * f.innerHeight), Palette::cornerSize);

    g.setColour (juce::Colour (0xff3a2d1b).withAlpha (0.8f));
    g.drawRoundedRectangle (f.bounds, Palette::cornerSize, 1.3f);
}

// The arc, the numbered major ticks and the minor ticks between them.
void paintScale (juce::Graphics& g, const Face& f)
{
    // addCentredArc measures angles clockwise from 12 o'clock: the scale runs
    // from -pi/3 (-20 dB) through 0 (straight up) to +pi/3 (0 dB).
    juce::Path arc;
    arc.addCentredArc (f.cx, f.cy, f.radius, f.radius, 0.0f, -pi / 3.0f, pi / 3.0f, true);
    g.setColour (juce::Colour (0xff40321e));
    g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setFont (Palette::boldFont (11.5f));
    g.setColour (juce::Colour (0xff302617));

    for (const auto db : majorTickValues)
    {
        const auto angle = AnalogGrMeter::angleForDb (db);
        g.drawLine (
            juce::Line<float> (polar (f.cx, f.cy, f.radius - 8.0f, angle), polar (f.cx, f.cy, f.radius + 1.0f, angle)),
            1.2f);

        const auto labelCentre = polar (f.cx, f.cy, f.radius - 20.0f, angle);
        g.drawFittedText (juce::String (static_cast<int> (db)), static_cast<int> (labelCentre.x) - 14,
                          static_cast<int> (labelCentre.y) - 8, 28, 16, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colour (0xff483822).withAlpha (0.7f));

    for (int n = 1; n <= 19; ++n)
    {
        const auto db = -static_cast<float> (n);

        if (isMajorTick (db))
            continue;

        const auto angle = AnalogGrMeter::angleForDb (db);
        g.drawLine (
            juce::Line<float> (polar (f.cx, f.cy, f.radius - 4.5f, angle), polar (f.cx, f.cy, f.radius + 0.5f, angle)),
            1.0f);
    }
}

// A thin wedge from 9 px behind the pivot to 13 px short of the scale, 0.056
// rad wide at its tip, with its shadow.
void paintNeedle (juce::Graphics& g, const Face& f, float db)
{
    const auto needleAngle = AnalogGrMeter::angleForDb (db);
    const auto needleLength = f.radius - 13.0f;
    juce::Path needle;
    needle.startNewSubPath (polar (f.cx, f.cy, -9.0f, needleAngle));
    needle.lineTo (polar (f.cx, f.cy, needleLength, needleAngle - 0.028f));
    needle.lineTo (polar (f.cx, f.cy, needleLength, needleAngle + 0.028f));
    needle.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillPath (needle, juce::AffineTransform::translation (1.2f, 1.6f));

    g.setColour (juce::Colour (0xffebe6dc));
    g.fillPath (needle);
}

void paintPivot (juce::Graphics& g, const Face& f)
{
    g.setColour (juce::Colour (0xff28221c));
    g.fillEllipse (f.cx - 6.0f, f.cy - 6.0f, 12.0f, 12.0f);

    g.setColour (juce::Colour (0xffdcc48c));
    g.fillEllipse (f.cx - 3.2f, f.cy - 3.2f, 6.4f, 6.4f);
}

// The product name, centred in the bottom 18 px of the face.
void paintName (juce::Graphics& g, const Face& f)
{
    const auto nameStripHeight = std::min (f.innerHeight, 18.0f);
    g.setColour (juce::Colour (0xff362a1a));
    g.setFont (Palette::boldFont (12.0f));
    g.drawText ("Q9R",
                juce::Rectangle<float> (2.0f, 2.0f + f.innerHeight - nameStripHeight, f.innerWidth, nameStripHeight)
                    .toNearestInt(),
                juce::Justification::centred, true);
}
} // namespace

AnalogGrMeter::AnalogGrMeter()
{
    startTimer (tickIntervalMs);
}

AnalogGrMeter::~AnalogGrMeter() = default;

void AnalogGrMeter::setGainReductionDb (float db)
{
    targetDb = db;

    // A resting needle sleeps (see timerCallback); a new target wakes it.
    if (! isTimerRunning() && ! sameValue (targetDb, displayedDb))
        startTimer (tickIntervalMs);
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
    const auto face = faceOfSize (getWidth(), getHeight());
    paintFace (g, face);
    paintScale (g, face);
    paintNeedle (g, face, displayedDb);
    paintPivot (g, face);
    paintName (g, face);
}
