/*
 * Measures how much CPU time the process uses while a plug-in sits idle, with or without its
 * editor open. It loads the instance, optionally shows the editor, lets everything settle, then
 * compares the process's CPU time before and after a timed run of the message loop. No audio is
 * processed, and the result is one line of key=value pairs.
 */
#include "Commands.h"
#include "HostedPlugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int settleMilliseconds = 1500;

// User and system CPU time of the whole process (every thread), in seconds.
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    // A timeval splits the time into whole seconds and microseconds: 2 and 500000 give 2.5.
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * t.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

int idleEditor (const CommandLine& commandLine)
{
    juce::String error;
    const auto seconds = commandLine.numberOption ("--seconds", 10.0, error);
    if (! seconds)
        return fail (error);
    // The upper limit also keeps the later conversion to milliseconds well inside an int: 600
    // seconds are 600000.
    if (*seconds <= 0.0 || *seconds > 600.0)
        return fail ("--seconds must be more than 0 and at most 600");

    // "--editor off" hosts the plug-in the same way without its editor, so the
    // difference between the two is the editor's own share.
    const auto withEditor = commandLine.option ("--editor", "on") != "off";

    HostedPlugin::prepareX11();
    auto instance = HostedPlugin::load (commandLine.bundle, sampleRate, blockSize, error);
    if (instance == nullptr)
        return fail (error);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    if (withEditor)
    {
        editor.reset (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return fail ("the plug-in has no editor");

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    }

    // Loading and first painting happen before the first reading, so their cost stays out of the
    // result.
    HostedPlugin::pumpMessages (settleMilliseconds);

    const auto cpuBefore = processCpuSeconds();
    HostedPlugin::pumpMessages (static_cast<int> (*seconds * 1000.0));
    // This is CPU time, not elapsed time: 2.5 over a 10 second window means a quarter of one core,
    // and several busy threads can push it above the window's length.
    const auto cpuSeconds = processCpuSeconds() - cpuBefore;

    std::cout << "idle-editor editor=" << (withEditor ? "on" : "off") << " seconds=" << *seconds
              << " cpu_seconds=" << cpuSeconds << std::endl;
    // The editor refers to its processor, so it has to be destroyed before the instance.
    editor.reset();
    instance.reset();
    return 0;
}
} // namespace

const Command idleEditorCommand {
    "idle-editor",
    "[--seconds S] [--editor off]",
    "measure the process's CPU time while the open editor has nothing to show",
    "  --seconds S                length of the idle window after the editor settled (default 10)\n"
    "  --editor off               host the plug-in the same way without its editor\n",
    { "--seconds", "--editor" },
    idleEditor,
};
