// What the X server sees of the key events JUCE's windows ask for, read
// through a connection of the test's own (which asks for nothing), so every
// event it reports was asked for by JUCE's connection.
#include "EditorTestSupport.h"
#include "X11TestInput.h"
#include "hostwindow/WindowKeyEvents.h"

namespace
{
using EditorTest::pumpMessages;
using EditorTest::pumpUntil;

X11TestInput::WindowId windowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? static_cast<X11TestInput::WindowId> (
               reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()))
                           : 0;
}

TEST (WindowKeyEvents, TakesKeyEventsOffJucesWindowAndBackLeavingEveryOtherEvent)
{
    X11TestInput server;
    ASSERT_TRUE (server.isAvailable()) << "needs an X display";

    juce::Component component;
    component.setSize (200, 100);
    EditorTest::showOnScreen (component);
    auto& peer = *component.getPeer();

    // JUCE asks for key events on every window it makes, which is why the
    // editor takes them back; this checks that JUCE's side holds.
    const auto made = server.selectedEvents (windowOf (component));
    ASSERT_TRUE (made.has_value());
    EXPECT_TRUE (made->keys);
    EXPECT_EQ (WindowKeyEvents::areSelected (peer), std::optional<bool> (true));

    const struct
    {
        const char* step;
        bool receiveKeys;
    } steps[] = {
        { "taking keys off", false },
        { "taking keys off a second time", false },
        { "asking for keys again", true },
        { "asking for keys a second time", true },
        { "taking keys off after asking again", false },
    };

    for (const auto& s : steps)
    {
        ASSERT_TRUE (WindowKeyEvents::select (peer, s.receiveKeys)) << s.step;

        // The server has the change as soon as the call returns.
        const auto now = server.selectedEvents (windowOf (component));
        ASSERT_TRUE (now.has_value()) << s.step;
        EXPECT_EQ (now->keys, s.receiveKeys) << s.step;
        EXPECT_EQ (now->others, made->others) << s.step;
        EXPECT_EQ (WindowKeyEvents::areSelected (peer), std::optional<bool> (s.receiveKeys)) << s.step;
    }

    component.removeFromDesktop();
}

// The editor's own window, with no host around it: it asks for keys only while
// a value box is being edited, and a new window for the same editor starts out
// without them.
TEST (WindowKeyEvents, AnEditorsWindowAsksForKeysOnlyWhileAValueBoxIsEdited)
{
    X11TestInput server;
    ASSERT_TRUE (server.isAvailable()) << "needs an X display";

    Q9RAudioProcessor processor;
    auto editor = EditorTest::openEditor (processor);
    EditorTest::showOnScreen (*editor);
    pumpMessages (100);

    const auto keysSelected = [&] {
        const auto events = server.selectedEvents (windowOf (*editor));
        return events.has_value() && events->keys;
    };

    EXPECT_FALSE (keysSelected()) << "a newly shown editor";

    // The value box of every knob is a label whose editor appears for typing.
    const EditorTest::EditorChildren children (*editor);
    ASSERT_TRUE (children.complete());

    for (auto* knob : { children.ratio, children.threshold, children.attack, children.release, children.outputGain })
    {
        juce::Label* valueBox = nullptr;

        for (auto* child : knob->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                valueBox = label;

        ASSERT_NE (valueBox, nullptr) << knob->getComponentID();

        valueBox->showEditor();
        EXPECT_TRUE (pumpUntil (keysSelected, 2000)) << "editing the value box of " << knob->getComponentID();

        valueBox->hideEditor (true);
        EXPECT_TRUE (pumpUntil ([&] { return ! keysSelected(); }, 2000))
            << "after editing the value box of " << knob->getComponentID();
    }

    // Putting the editor on the desktop again gives it a new window.
    const auto firstWindow = windowOf (*editor);
    editor->removeFromDesktop();
    EditorTest::showOnScreen (*editor);
    pumpMessages (100);

    ASSERT_NE (windowOf (*editor), firstWindow);
    EXPECT_FALSE (keysSelected()) << "the editor's second window";

    editor->removeFromDesktop();
}
} // namespace
