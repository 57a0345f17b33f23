// Real key presses with the pointer over the hosted editor, with a DAW-like
// window holding the keyboard focus that takes every key that reaches it: the
// keys are the host's unless a value box is being edited.
#include "HostedEditorSession.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using HostedEditorTest::pumpUntil;
using HostedEditorTest::Session;

using namespace HostedEditorTest::EditorPoints;

// A key as the test types it (an X keysym name) and as a JUCE window reports it.
struct Key
{
    const char* keysym;
    juce::KeyPress expected;
};

// Keys a DAW's shortcuts use; the plug-in has no use for any of them.
std::vector<Key> hostKeys()
{
    return {
        { "space", juce::KeyPress (juce::KeyPress::spaceKey) },
        { "q", juce::KeyPress ('q') },
        { "m", juce::KeyPress ('m') },
        { "8", juce::KeyPress ('8') },
        { "Left", juce::KeyPress (juce::KeyPress::leftKey) },
        { "Up", juce::KeyPress (juce::KeyPress::upKey) },
        { "Return", juce::KeyPress (juce::KeyPress::returnKey) },
    };
}

std::vector<std::string> describe (const std::vector<juce::KeyPress>& keys)
{
    std::vector<std::string> descriptions;

    for (const auto& key : keys)
        descriptions.push_back (key.getTextDescription().toLowerCase().toStdString());

    return descriptions;
}

class HostedEditorKeys : public testing::TestWithParam<HostedFormat>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (input.isAvailable()) << "needs an X display with the XTEST extension";
        ASSERT_TRUE (session.open (GetParam(), 1.0f));
        session.showWithKeyboardAtHost (input, hostFocus, pluginWindow);
    }

    // Closes the editor's window as a host does and opens a new one.
    void reopenEditor()
    {
        ASSERT_TRUE (session.openWindow (1.0f));
        session.showWithKeyboardAtHost (input, hostFocus, pluginWindow);
    }

    void expectFocusWithHost (const std::string& situation)
    {
        pumpUntil ([&] { return input.focusWindow() == hostFocus; }, 2000);
        HostedPlugin::pumpMessages (100);
        EXPECT_EQ (input.focusWindow(), hostFocus) << situation;
    }

    // Types every host key where the pointer is: the host's window must take
    // each of them, in order, and keep the focus; no parameter may move.
    void expectKeysReachHost (const std::string& situation)
    {
        const auto before = parameterValues();
        const auto keys = hostKeys();
        std::vector<juce::KeyPress> expected;

        session.window->clearReceivedKeys();

        for (const auto& key : keys)
        {
            input.tapKey (key.keysym);
            expected.push_back (key.expected);
        }

        const auto& received = session.window->getReceivedKeys();
        pumpUntil ([&] { return received.size() >= expected.size(); }, 3000);

        // Long enough for anything typed to have arrived somewhere.
        HostedPlugin::pumpMessages (200);

        EXPECT_EQ (describe (received), describe (expected)) << situation;
        EXPECT_EQ (input.focusWindow(), hostFocus) << situation;
        EXPECT_EQ (parameterValues(), before) << situation;
    }

    // Opens the Ratio knob's value box with a click and types into it: the
    // box takes the keyboard and the host's window gets none of the keys.
    void typeIntoRatioBox (const char* typed, const std::string& situation)
    {
        input.click (session.onScreen (ratioValueBox));
        ASSERT_TRUE (pumpUntil ([&] { return input.focusWindow() == pluginWindow; }, 3000))
            << "the value box did not take the keyboard, " << situation;

        session.window->clearReceivedKeys();
        input.tapKey (typed);
        HostedPlugin::pumpMessages (200);
        EXPECT_EQ (describe (session.window->getReceivedKeys()), std::vector<std::string>())
            << "the host's window got keys typed into the value box, " << situation;
    }

    bool ratioReads (const char* text)
    {
        auto& ratio = session.parameter ("Ratio");
        const auto expected = ratio.getValueForText (text);
        return pumpUntil ([&] { return juce::approximatelyEqual (ratio.getValue(), expected); }, 1000);
    }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;

        for (auto* parameter : session.instance->getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    X11TestInput input;
    Session session;
    X11TestInput::WindowId hostFocus = 0, pluginWindow = 0;
};

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorKeys, testing::ValuesIn (hostedFormats), formatTestName);

TEST_P (HostedEditorKeys, KeysTypedWithThePointerOverTheEditorReachTheHost)
{
    struct Case
    {
        const char* situation;
        juce::Point<int> pointer;
        std::function<void (HostedEditorKeys&)> before;
    };

    const auto click = [] (juce::Point<int> at) {
        return [at] (HostedEditorKeys& t) { t.input.click (t.session.onScreen (at)); };
    };

    const Case cases[] = {
        { "over the Ratio knob", ratioKnob, nullptr },
        { "over the Output Gain knob", outputGainKnob, nullptr },
        { "over the meter", meter, nullptr },
        { "over the background", headerBand, nullptr },
        { "over a value box that is not being edited", ratioValueBox, nullptr },
        { "over the oversampling switch", oversamplingSwitch, nullptr },
        { "over the A/R selector", arModeSelector, nullptr },
        { "over the Ratio knob after a click on it", ratioKnob, click (ratioKnob) },
        { "over the Ratio knob after dragging it", ratioKnob,
          [] (HostedEditorKeys& t) {
              t.input.drag (t.session.onScreen (ratioKnob), t.session.onScreen (ratioKnob.translated (0, -40)));
          } },
        { "over the background after a click on it", headerBand, click (headerBand) },
    };

    for (const auto& c : cases)
    {
        if (c.before != nullptr)
        {
            c.before (*this);
            expectFocusWithHost (c.situation);
        }

        input.moveTo (session.onScreen (c.pointer));
        HostedPlugin::pumpMessages (100);
        expectKeysReachHost (c.situation);
    }
}

TEST_P (HostedEditorKeys, KeysGoToAValueBoxOnlyWhileItIsEdited)
{
    for (const auto& c : HostedEditorTest::valueBoxEntries())
    {
        const auto situation = std::string ("ending the entry with ") + c.ending;

        typeIntoRatioBox (c.typed, situation);
        c.end (input, session);
        expectFocusWithHost (situation);

        EXPECT_TRUE (ratioReads (c.expectedRatio)) << "typing " << c.typed << " and " << situation << " left Ratio at "
                                                   << session.parameter ("Ratio").getCurrentValueAsText();

        // The very next keys, with the pointer still where the entry ended.
        expectKeysReachHost ("after " + situation);
    }
}

TEST_P (HostedEditorKeys, AReopenedEditorLeavesKeysWithTheHostAndItsValueBoxesStillTakeThem)
{
    struct Case
    {
        const char* situation;
        std::function<void (HostedEditorKeys&)> beforeClosing;
    };

    const Case cases[] = {
        { "closed while idle", nullptr },
        { "closed while a value box was being edited",
          [] (HostedEditorKeys& t) { t.typeIntoRatioBox ("3", "before closing the editor"); } },
    };

    const char* const ratios[] = { "5", "7" };
    int next = 0;

    for (const auto& c : cases)
    {
        const auto situation = std::string ("in an editor reopened after it was ") + c.situation;

        if (c.beforeClosing != nullptr)
            c.beforeClosing (*this);

        reopenEditor();

        input.moveTo (session.onScreen (ratioKnob));
        HostedPlugin::pumpMessages (100);
        expectKeysReachHost ("over the Ratio knob " + situation);

        const auto* ratio = ratios[next++];
        typeIntoRatioBox (ratio, situation);
        input.tapKey ("Return");
        expectFocusWithHost (situation);
        EXPECT_TRUE (ratioReads (ratio)) << "typing " << ratio << " " << situation << " left Ratio at "
                                         << session.parameter ("Ratio").getCurrentValueAsText();

        expectKeysReachHost ("after the entry " + situation);
    }
}
} // namespace
