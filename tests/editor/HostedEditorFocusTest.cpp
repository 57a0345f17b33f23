// Real mouse and key events on the hosted editor, with a DAW-like window
// holding the keyboard focus first: the controls must leave it there.
#include "HostedEditorSession.h"

#include <functional>

namespace
{
using HostedEditorTest::pumpUntil;
using HostedEditorTest::Session;

using namespace HostedEditorTest::EditorPoints;

class HostedEditorFocus : public testing::TestWithParam<HostedFormat>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << "needs an X display with the XTEST extension";
        ASSERT_TRUE (session.open (GetParam(), 1.0f));
        session.showWithKeyboardAtHost (input, hostFocus, pluginWindow);
    }

    // Runs the loop until the plug-in has handled everything sent so far and
    // the focus has settled; then the focus must be the host's again.
    void expectFocusWithHost (const char* after)
    {
        pumpUntil ([&] { return input.focusWindow() == hostFocus; }, 2000);
        HostedPlugin::pumpMessages (100);
        EXPECT_EQ (input.focusWindow(), hostFocus)
            << "after " << after << " (the plug-in's window is " << pluginWindow << ")";
    }

    void chooseFromSelector (int itemIndex, int numItems)
    {
        const auto before = input.topLevelWindows();
        input.click (session.onScreen (arModeSelector));

        X11TestInput::WindowId menu = 0;
        ASSERT_TRUE (pumpUntil ([&] {
            for (auto w : input.topLevelWindows())
                if (std::find (before.begin(), before.end(), w) == before.end())
                    menu = w;

            return menu != 0;
        })) << "the selector's menu did not open";

        // JUCE's menus ignore a click in their first 250 ms; no hand is that quick.
        HostedPlugin::pumpMessages (400);

        // Items are equally tall; aim at the middle of the wanted one.
        const auto bounds = input.screenBoundsOf (menu);
        input.click (
            { bounds.getCentreX(), bounds.getY() + bounds.getHeight() * (2 * itemIndex + 1) / (2 * numItems) });
    }

    X11TestInput input;
    Session session;
    X11TestInput::WindowId hostFocus = 0, pluginWindow = 0;
};

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorFocus, testing::ValuesIn (hostedFormats), formatTestName);

TEST_P (HostedEditorFocus, MouseActionsChangeTheParameterAndLeaveTheKeyboardWithTheHost)
{
    enum class Expect
    {
        unchanged,
        increased,
        backToDefault,
        choice,
    };

    struct Case
    {
        const char* action;
        std::function<void (HostedEditorFocus&)> perform;
        const char* parameter;
        Expect expect;
        // For a choice: its text as the plug-in shows it, and its normalised value.
        const char* text;
        float value;
    };

    const auto click = [] (juce::Point<int> at) {
        return [at] (HostedEditorFocus& t) { t.input.click (t.session.onScreen (at)); };
    };
    const auto dragUp = [] (juce::Point<int> at) {
        return [at] (HostedEditorFocus& t) {
            t.input.drag (t.session.onScreen (at), t.session.onScreen (at.translated (0, -60)));
        };
    };
    const auto doubleClick = [] (juce::Point<int> at) {
        return [at] (HostedEditorFocus& t) { t.input.doubleClick (t.session.onScreen (at)); };
    };

    const Case cases[] = {
        { "a click on the Ratio knob", click (ratioKnob), "Ratio", Expect::unchanged, nullptr, 0.0f },
        { "dragging the Ratio knob up", dragUp (ratioKnob), "Ratio", Expect::increased, nullptr, 0.0f },
        { "a double-click on the Ratio knob", doubleClick (ratioKnob), "Ratio", Expect::backToDefault, nullptr, 0.0f },
        { "dragging the Threshold knob up", dragUp (thresholdKnob), "Threshold", Expect::increased, nullptr, 0.0f },
        { "a double-click on the Threshold knob", doubleClick (thresholdKnob), "Threshold", Expect::backToDefault,
          nullptr, 0.0f },
        { "dragging the Attack knob up", dragUp (attackKnob), "Attack", Expect::increased, nullptr, 0.0f },
        { "a double-click on the Attack knob", doubleClick (attackKnob), "Attack", Expect::backToDefault, nullptr,
          0.0f },
        { "dragging the Release knob up", dragUp (releaseKnob), "Release", Expect::increased, nullptr, 0.0f },
        { "a double-click on the Release knob", doubleClick (releaseKnob), "Release", Expect::backToDefault, nullptr,
          0.0f },
        { "dragging the Output Gain knob up", dragUp (outputGainKnob), "Output Gain", Expect::increased, nullptr,
          0.0f },
        { "a double-click on the Output Gain knob", doubleClick (outputGainKnob), "Output Gain", Expect::backToDefault,
          nullptr, 0.0f },
        { "a click on the oversampling switch", click (oversamplingSwitch), "Oversampling x4", Expect::choice, "On",
          1.0f },
        { "a second click on the oversampling switch", click (oversamplingSwitch), "Oversampling x4", Expect::choice,
          "Off", 0.0f },
        { "choosing Fixed in the A/R selector", [] (HostedEditorFocus& t) { t.chooseFromSelector (0, 3); },
          "A/R Select", Expect::choice, "Fixed", 0.0f },
        { "choosing Fixed/Manual in the A/R selector", [] (HostedEditorFocus& t) { t.chooseFromSelector (1, 3); },
          "A/R Select", Expect::choice, "Fixed/Manual", 0.5f },
    };

    // JUCE's LV2 hosting shows a choice by its number, not by the plug-in's text.
    const auto hostShowsChoiceTexts = juce::String (GetParam().name) != lv2Format.name;

    for (const auto& c : cases)
    {
        auto& parameter = session.parameter (c.parameter);
        const auto before = parameter.getValue();

        c.perform (*this);

        const auto changedAsAsked = [&] {
            const auto now = parameter.getValue();

            switch (c.expect)
            {
                case Expect::unchanged: return juce::exactlyEqual (now, before);
                case Expect::increased: return now > before;
                case Expect::backToDefault: return juce::approximatelyEqual (now, parameter.getDefaultValue());
                case Expect::choice:
                    return juce::approximatelyEqual (now, c.value)
                           && (! hostShowsChoiceTexts || parameter.getCurrentValueAsText() == c.text);
            }

            return false;
        };

        // An unchanged value holds from the start: give the click time to land.
        if (c.expect == Expect::unchanged)
            HostedPlugin::pumpMessages (300);

        EXPECT_TRUE (pumpUntil (changedAsAsked, 3000))
            << c.action << " left " << c.parameter << " at " << parameter.getCurrentValueAsText();
        expectFocusWithHost (c.action);
    }
}

TEST_P (HostedEditorFocus, TypingIntoAValueBoxSetsTheParameterAndEndingItReturnsTheKeyboard)
{
    auto& ratio = session.parameter ("Ratio");

    for (const auto& c : HostedEditorTest::valueBoxEntries())
    {
        input.click (session.onScreen (ratioValueBox));

        // While the box is being edited it holds the keyboard.
        EXPECT_TRUE (pumpUntil ([&] { return input.focusWindow() == pluginWindow; }, 3000))
            << "the value box did not take the keyboard before " << c.ending;

        input.tapKey (c.typed);
        HostedPlugin::pumpMessages (100);
        c.end (input, session);

        // The keyboard comes back once the box has closed, so the value is final by then.
        expectFocusWithHost (c.ending);

        const auto expected = ratio.getValueForText (c.expectedRatio);
        EXPECT_TRUE (pumpUntil ([&] { return juce::approximatelyEqual (ratio.getValue(), expected); }, 1000))
            << "typing " << c.typed << " and ending with " << c.ending << " left Ratio at "
            << ratio.getCurrentValueAsText();
    }
}
} // namespace
