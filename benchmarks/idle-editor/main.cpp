// q9r-idle-editor: what an open editor costs its host's process while nothing
// changes on it. benchmarks/idle-editor/idle-editor.sh runs it under Xvfb and
// compares an open editor with an empty host window and with no window.

#include "HostedPlugin.h"
#include "HostingCommandLine.h"
#include "ThreadUsage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>
#include <unistd.h>

#include <map>

namespace
{
// Long enough for the windows' first paints to settle and for each window to
// let go of its last paint's image (3 s after that paint), after which its
// display clock rests until something changes.
constexpr int settleMilliseconds = 4500;

// What the whole process (every thread) has used so far: user and system CPU
// time, and how often a thread went to sleep and was woken again.
struct ProcessUsage
{
    double cpuSeconds = 0.0;
    long wakeUps = 0;

    static ProcessUsage now()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * t.tv_usec; };
        return { seconds (usage.ru_utime) + seconds (usage.ru_stime), usage.ru_nvcsw };
    }

    ProcessUsage operator- (const ProcessUsage& earlier) const
    {
        return { cpuSeconds - earlier.cpuSeconds, wakeUps - earlier.wakeUps };
    }
};

// Lets the message loop settle, then measures the process's CPU time over a
// window and ends the loop. The loop sleeps until an event or a timer is due,
// as a host's idle GUI thread does, so the figure holds what the windows cost
// and not the cost of polling for messages.
class IdleWindow final : private juce::Timer
{
public:
    ProcessUsage measure (int measuredMilliseconds)
    {
        measuredLength = measuredMilliseconds;
        startTimer (settleMilliseconds);
        juce::MessageManager::getInstance()->runDispatchLoop();
        return usage;
    }

    // Each thread's share of the measured window; a thread that started
    // during it counts from zero.
    std::map<long, ThreadUsage> threadUsage() const { return threads; }

private:
    void timerCallback() override
    {
        if (! measuring)
        {
            measuring = true;
            threads = ThreadUsage::now();
            usage = ProcessUsage::now();
            startTimer (measuredLength);
            return;
        }

        usage = ProcessUsage::now() - usage;
        auto atStart = std::move (threads);
        threads = ThreadUsage::now();
        for (auto& [id, thread] : threads)
        {
            thread.cpuSeconds -= atStart[id].cpuSeconds;
            thread.wakeUps -= atStart[id].wakeUps;
        }
        stopTimer();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    int measuredLength = 0;
    bool measuring = false;
    ProcessUsage usage;
    std::map<long, ThreadUsage> threads;
};

int idleEditor (const CommandLine& commandLine)
{
    const auto seconds = commandLine.number ("--seconds", 10.0);
    if (seconds <= 0.0 || seconds > 600.0)
        return fail ("--seconds must be more than 0 and at most 600");

    // "--editor off" hosts the plug-in the same way without a window, and
    // "--editor empty" opens an empty window of the editor's size in its place,
    // so the differences give the cost of the editor with its window and of
    // the plug-in's editor alone.
    const auto mode = commandLine.text ("--editor", "on");
    if (mode != "on" && mode != "off" && mode != "empty")
        return fail ("--editor takes on, off or empty");

    HostedPlugin::prepareX11();
    juce::String error;
    auto instance = HostedPlugin::load (HostingCommandLine::bundle (commandLine), HostedPlugin::defaultSampleRate,
                                        HostedPlugin::defaultBlockSize, error);
    if (instance == nullptr)
        return fail (error);

    std::unique_ptr<juce::Component> window;
    if (mode != "off")
    {
        window.reset (instance->createEditorIfNeeded());
        if (window == nullptr)
            return fail ("the plug-in has no editor");
    }

    if (mode == "empty")
    {
        const auto size = window->getBounds();
        window = std::make_unique<juce::Component>();
        window->setBounds (size);
    }

    if (window != nullptr)
    {
        window->setTopLeftPosition (0, 0);
        window->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window->setVisible (true);
    }

    IdleWindow idle;
    const auto usage = idle.measure (static_cast<int> (seconds * 1000.0));

    std::cout << "idle-editor editor=" << mode << " seconds=" << seconds << " cpu_seconds=" << usage.cpuSeconds
              << " wake_ups=" << usage.wakeUps << std::endl;

    // The message thread is the process's first; the others (JUCE's timer
    // threads in the host and in the plug-in, among them) by thread id.
    for (const auto& [id, thread] : idle.threadUsage())
        std::cout << "  thread " << id << (id == static_cast<long> (getpid()) ? " (message thread)" : "")
                  << ": wake-ups/s " << static_cast<double> (thread.wakeUps) / seconds << ", % of a core "
                  << 100.0 * thread.cpuSeconds / seconds << std::endl;
    window.reset();
    instance.reset();
    return 0;
}

const Command idleEditorCommand {
    nullptr,
    "BUNDLE",
    "[--seconds S] [--editor on|off|empty]",
    "measure the process's CPU time, and each thread's, while the open editor has nothing to show",
    "  --seconds S                length of the idle window after the editor settled (default 10)\n"
    "  --editor off               host the plug-in the same way without a window\n"
    "  --editor empty             open an empty window of the editor's size instead\n",
    { { "--seconds", OptionValue::number }, { "--editor" } },
    idleEditor,
};
} // namespace

int main (int argc, char** argv)
{
    return CommandLineProgram::run (idleEditorCommand, CommandLineProgram::arguments (argc, argv, 1),
                                    HostingCommandLine::start);
}
