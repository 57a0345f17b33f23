#pragma once

#include "HostWindow.h"
#include "HostedFormats.h"
#include "HostedPlugin.h"
#include "MessageLoop.h"
#include "ScreenGrab.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace HostedEditorTest
{
// The host's message loop also runs the plug-in's X event handling.
using MessageLoop::pumpUntil;

// A DAW's audio thread: processes blocks of silence, at about the pace of
// playback, from construction until destruction.
class Playback
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit Playback (juce::AudioPluginInstance& instanceToPlay)
        : instance (instanceToPlay)
    {
        instance.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~Playback()
    {
        running = false;
        thread.join();
        instance.releaseResources();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> block (
            juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        while (running)
        {
            block.clear();
            instance.processBlock (block, midi);
            midi.clear();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> running { true };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (Playback)
};

// The built plug-in in a format, loaded as a DAW loads it, with its editor
// open in a DAW-like top-level window at a content scale.
struct Session
{
    // False (with a test failure) when the plug-in or its editor cannot be opened.
    bool open (const HostedFormat& format, float contentScale)
    {
        HostedPlugin::prepareX11();

        instance = loadIn (format, Playback::sampleRate, Playback::blockSize);

        if (instance == nullptr)
            return false;

        // JUCE's LV2 hosting hands what the plug-in's editor changed to the
        // host's parameters only while it processes a block, as a DAW's audio
        // thread does all the time. Its VST3 hosting needs no playback, so
        // the VST3 sessions run without it.
        isLv2 = juce::String (format.name) == lv2Format.name;

        if (isLv2)
            playback = std::make_unique<Playback> (*instance);

        return openWindow (contentScale);
    }

    // Opens the editor in a new host window. JUCE's LV2 hosting embeds the
    // plug-in's window through a component of its own that takes its size
    // from that window's configure events; when the plug-in's window reaches
    // its size before the host listens to it, that component stays 1 x 1,
    // the plug-in's window is clipped away and the host shows black. That
    // happens in some openings, whatever the plug-in draws; like a user, the
    // session closes such a window and opens the editor again. An opening
    // shows the plug-in within about 50 ms or never, and on some machines
    // more than half of the openings after a reopening stay black: many
    // short tries, not a few long ones.
    bool openWindow (float contentScale)
    {
        constexpr int attempts = 20;

        for (int attempt = 1; attempt <= attempts; ++attempt)
        {
            closeWindow();
            window = std::make_unique<HostWindow> (*instance, contentScale);

            if (! window->hasEditor())
            {
                ADD_FAILURE() << "the plug-in has no editor";
                return false;
            }

            if (! isLv2 || pumpUntil ([&] { return pluginHasDrawn (contentScale); }, 1000))
                return true;
        }

        ADD_FAILURE() << "the LV2 host showed black in " << attempts << " openings of the editor";
        return false;
    }

    void closeWindow()
    {
        if (window == nullptr)
            return;

        // JUCE's host view answers a reconfigured plug-in window with a call
        // it posts to its own embedding component, unguarded: let such calls
        // run while that component still exists.
        HostedPlugin::pumpMessages (200);
        window.reset();
        HostedPlugin::pumpMessages (50);
    }

    // Whether the editor's panel shows where the host's window would show
    // black without it: a point of the background beside the Ratio knob.
    bool pluginHasDrawn (float scale) const
    {
        juce::String error;
        const auto pixel = ScreenGrab::grab ({ onScreen ({ 100, 100 }, scale), onScreen ({ 101, 101 }, scale) }, error);
        return pixel.has_value() && pixel->getPixelAt (0, 0) != juce::Colours::black;
    }

    ~Session()
    {
        closeWindow();
        playback.reset();
    }

    // A point of the editor's own 760 x 430 layout, on screen at `scale`.
    juce::Point<int> onScreen (juce::Point<int> editorPoint, float scale = 1.0f) const
    {
        return window->getEditor().getScreenPosition() + (editorPoint.toFloat() * scale).roundToInt();
    }

    // The plug-in's own X window: the deepest window under the editor's corner.
    X11TestInput::WindowId pluginWindow (const X11TestInput& input) const
    {
        return input.windowAt (onScreen ({ 4, 4 }));
    }

    // Waits until the plug-in's window is on screen inside the host's and has
    // had time to paint.
    bool waitForPluginWindow (const X11TestInput& input, juce::Rectangle<int> expectedBounds)
    {
        const auto shown = pumpUntil ([&] {
            const auto plugin = pluginWindow (input);
            return plugin != window->getXWindow() && input.screenBoundsOf (plugin) == expectedBounds;
        });

        HostedPlugin::pumpMessages (300);
        return shown;
    }

    // Waits for the plug-in's window, then gives the DAW's window the keyboard,
    // as it has before the user reaches for the plug-in; tells which windows
    // hold the keyboard then (the host's) and which is the plug-in's.
    void showWithKeyboardAtHost (X11TestInput& input, X11TestInput::WindowId& hostFocus,
                                 X11TestInput::WindowId& pluginWindowId)
    {
        ASSERT_TRUE (waitForPluginWindow (input, { onScreen ({ 0, 0 }), onScreen ({ 760, 430 }) }));

        input.setFocusWindow (window->getXWindow());
        HostedPlugin::pumpMessages (100);
        hostFocus = input.focusWindow();
        pluginWindowId = pluginWindow (input);
        ASSERT_NE (hostFocus, pluginWindowId);
    }

    juce::AudioProcessorParameter& parameter (const char* name) const
    {
        auto* found = HostedPlugin::findParameter (*instance, name);

        if (found == nullptr)
            std::abort(); // every test relies on the plug-in's parameter set

        return *found;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<Playback> playback;
    std::unique_ptr<HostWindow> window;
    bool isLv2 = false;
};

// Points of the editor's layout, in its own pixels: the knobs' dials (above
// their value boxes), the Ratio knob's value box, the meter's face, the
// switch, the selector and the header band, where no control is.
namespace EditorPoints
{
inline const juce::Point<int> ratioKnob { 138, 199 }, thresholdKnob { 379, 199 }, attackKnob { 108, 359 },
    releaseKnob { 289, 359 }, outputGainKnob { 470, 359 }, ratioValueBox { 138, 284 }, meter { 620, 185 },
    oversamplingSwitch { 560, 280 }, arModeSelector { 651, 358 }, headerBand { 400, 50 };
} // namespace EditorPoints

// Typing into the Ratio knob's value box and ending the entry in each way a
// user can, taken in this order: what is typed, how the entry ends and what
// Ratio reads afterwards (Escape keeps what the entry before it set).
struct ValueBoxEntry
{
    const char* ending;
    const char* typed;
    std::function<void (X11TestInput&, const Session&)> end;
    const char* expectedRatio;
};

inline std::vector<ValueBoxEntry> valueBoxEntries()
{
    return {
        { "Enter", "8", [] (X11TestInput& input, const Session&) { input.tapKey ("Return"); }, "8" },
        { "Escape", "3", [] (X11TestInput& input, const Session&) { input.tapKey ("Escape"); }, "8" },
        { "a click elsewhere", "4",
          [] (X11TestInput& input, const Session& session) {
              input.click (session.onScreen (EditorPoints::headerBand));
          },
          "4" },
    };
}
} // namespace HostedEditorTest
