// The hosted editor at the content scale a host on a high-resolution screen
// asks for: a window of that many times the size, drawn at that resolution.
#include "HostedEditorSession.h"

#include "ScreenGrab.h"

#include <algorithm>

namespace
{
using HostedEditorTest::pumpUntil;
using HostedEditorTest::Session;

juce::Rectangle<int> scaledEditorBounds (const Session& session, float scale)
{
    return { session.onScreen ({ 0, 0 }),
             session.onScreen ({ 0, 0 }) + juce::Point<float> (760.0f * scale, 430.0f * scale).roundToInt() };
}

class HostedEditorScale : public testing::TestWithParam<HostedFormat>
{};

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorScale, testing::ValuesIn (hostedFormats), formatTestName);

TEST_P (HostedEditorScale, WindowIsTheEditorSizeTimesTheContentScale)
{
    struct Case
    {
        float openedAt, changedTo;
        int width, height;
    };

    // A changed scale arrives while the window is open, as when it moves to another screen.
    const Case cases[] = {
        { 1.0f, 1.0f, 760, 430 },  { 1.5f, 1.5f, 1140, 645 }, { 2.0f, 2.0f, 1520, 860 },
        { 1.0f, 2.0f, 1520, 860 }, { 2.0f, 1.0f, 760, 430 },
    };

    X11TestInput input;
    ASSERT_TRUE (input.isAvailable());

    for (const auto& c : cases)
    {
        Session session;
        ASSERT_TRUE (session.open (GetParam(), c.openedAt));
        ASSERT_TRUE (session.waitForPluginWindow (input, scaledEditorBounds (session, c.openedAt)))
            << "opened at " << c.openedAt << ": the plug-in's window is "
            << input.screenBoundsOf (session.pluginWindow (input)).toString();

        if (! juce::exactlyEqual (c.changedTo, c.openedAt))
            session.window->setContentScale (c.changedTo);

        const juce::Rectangle<int> expected { session.onScreen ({ 0, 0 }),
                                              session.onScreen ({ 0, 0 }) + juce::Point { c.width, c.height } };
        EXPECT_TRUE (session.waitForPluginWindow (input, expected))
            << "at scale " << c.changedTo << " the plug-in's window is "
            << input.screenBoundsOf (session.pluginWindow (input)).toString() << ", expected " << expected.toString();
        EXPECT_EQ (session.window->getEditor().getWidth(), c.width) << "the host's view at scale " << c.changedTo;
        EXPECT_EQ (session.window->getEditor().getHeight(), c.height) << "the host's view at scale " << c.changedTo;
    }
}

// How much of the title's colour a pixel carries: 0 on the panel behind it, 1
// on the text. The panel is dark blue and the title light beige, so the green
// channel separates them; `panelGreen` is measured beside the text.
float inkOf (juce::Colour pixel, float panelGreen)
{
    constexpr float titleGreen = 0xcd;
    return (static_cast<float> (pixel.getGreen()) - panelGreen) / (titleGreen - panelGreen);
}

struct TitleCapture
{
    juce::Image image;
    float scale;

    float inkAt (int x, int y) const
    {
        // The panel's gradient runs vertically: measure it in the same row,
        // at the right end of the title's box, which the text never reaches.
        const auto panelGreen = static_cast<float> (image.getPixelAt (image.getWidth() - 1, y).getGreen());
        return inkOf (image.getPixelAt (x, y), panelGreen);
    }

    // Pixels partly covered by the text: its anti-aliased edge.
    int edgePixels() const
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto ink = inkAt (x, y); ink > 0.15f && ink < 0.85f)
                    ++count;

        return count;
    }
};

TitleCapture captureTitle (const HostedFormat& format, float scale)
{
    X11TestInput input;
    Session session;

    if (! input.isAvailable() || ! session.open (format, scale))
        return {};

    session.waitForPluginWindow (input, scaledEditorBounds (session, scale));
    HostedPlugin::pumpMessages (300);

    // The title "Q9R" is drawn into the box (20, 14, 140, 48) of the layout.
    const auto box = juce::Rectangle<int> (20, 14, 140, 48).toFloat() * scale;
    juce::String error;
    auto image = ScreenGrab::grab (box.toNearestInt() + session.onScreen ({ 0, 0 }), error);
    EXPECT_TRUE (image.has_value()) << error;
    return { image.value_or (juce::Image()), scale };
}

TEST_P (HostedEditorScale, TitleIsDrawnAtTwiceTheResolutionAtScale2)
{
    const auto single = captureTitle (GetParam(), 1.0f);
    const auto twice = captureTitle (GetParam(), 2.0f);
    ASSERT_TRUE (single.image.isValid() && twice.image.isValid());
    ASSERT_EQ (twice.image.getWidth(), 2 * single.image.getWidth());

    // Probes taken at scale 1: pixels deep inside the text's strokes and
    // pixels of clear panel, each with all eight neighbours alike. At scale 2
    // the same places, at doubled coordinates, must show the same.
    int textProbes = 0, panelProbes = 0, mismatches = 0;
    juce::String firstMismatch;

    for (int y = 1; y + 1 < single.image.getHeight(); ++y)
    {
        for (int x = 1; x + 1 < single.image.getWidth(); ++x)
        {
            float lowest = 1.0f, highest = 0.0f;

            for (int dy = -1; dy <= 1; ++dy)
            {
                for (int dx = -1; dx <= 1; ++dx)
                {
                    lowest = std::min (lowest, single.inkAt (x + dx, y + dy));
                    highest = std::max (highest, single.inkAt (x + dx, y + dy));
                }
            }

            const auto isText = lowest > 0.9f, isPanel = highest < 0.1f;

            if (! isText && ! isPanel)
                continue;

            ++(isText ? textProbes : panelProbes);

            for (int dy = 0; dy < 2; ++dy)
            {
                for (int dx = 0; dx < 2; ++dx)
                {
                    const auto ink = twice.inkAt (2 * x + dx, 2 * y + dy);

                    if (isText ? ink > 0.8f : ink < 0.2f)
                        continue;

                    if (mismatches++ == 0)
                        firstMismatch << (isText ? "text" : "panel") << " probe at " << x << "," << y << " shows ink "
                                      << ink << " at " << 2 * x + dx << "," << 2 * y + dy;
                }
            }
        }
    }

    EXPECT_EQ (mismatches, 0) << "first: " << firstMismatch;

    // The probes must cover the glyphs, not just the empty panel.
    EXPECT_GT (textProbes, 100);
    EXPECT_GT (panelProbes, 1000);

    // Crisp edges: drawn at twice the resolution, the text's outline is twice
    // as long but still about one pixel wide, so it has about twice the edge
    // pixels. A picture scaled up from scale 1 has at least four times as
    // many, since every edge pixel becomes a block of four or a wider blur.
    const auto edges1 = single.edgePixels(), edges2 = twice.edgePixels();
    EXPECT_GT (edges1, 0);
    EXPECT_LT (edges2, 3 * edges1) << edges1 << " edge pixels at scale 1, " << edges2 << " at scale 2";
}
} // namespace
