#pragma once

#include "HostWindow.h"
#include "HostedPlugin.h"
#include "WaitUntil.h"
#include "X11TestInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace HostedEditorTest
{
// Runs the host's message loop, which also runs the plug-in's X event
// handling, until `done` holds or `timeoutMs` has passed; returns whether it
// holds.
template <typename Predicate>
bool pumpUntil (Predicate&& done, int timeoutMs = 5000)
{
    return TestSupport::waitUntil (
        done, [] { HostedPlugin::pumpMessages (10); }, timeoutMs);
}

// The built bundle loaded as a DAW loads it, with its editor open in a
// DAW-like top-level window at a content scale.
struct Session
{
    // False (with a test failure) when the bundle or its editor cannot be opened.
    bool open (float contentScale)
    {
        HostedPlugin::prepareX11();

        juce::String error;
        instance = HostedPlugin::load (juce::File (Q9R_BUNDLE_PATH), 48000.0, 512, error);

        if (instance == nullptr)
        {
            ADD_FAILURE() << error;
            return false;
        }

        window = std::make_unique<HostWindow> (*instance, contentScale);

        if (! window->hasEditor())
        {
            ADD_FAILURE() << "the plug-in has no editor";
            return false;
        }

        return true;
    }

    ~Session()
    {
        // JUCE's host view answers a reconfigured plug-in window with a call
        // it posts to its own embedding component, unguarded: let such calls
        // run while that component still exists.
        HostedPlugin::pumpMessages (200);
        window.reset();
        HostedPlugin::pumpMessages (50);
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

    juce::AudioProcessorParameter& parameter (const char* name) const
    {
        auto* found = HostedPlugin::findParameter (*instance, name);

        if (found == nullptr)
            std::abort(); // every test relies on the plug-in's parameter set

        return *found;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<HostWindow> window;
};
} // namespace HostedEditorTest
