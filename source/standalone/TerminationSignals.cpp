/*
 * Carries a signal from its handler through a non-blocking pipe to a callback run by the event
 * loop.
 */
#include "TerminationSignals.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr int handledSignals[] { SIGTERM, SIGINT, SIGHUP };

// At file scope because a signal handler gets no object, which allows one live instance at a time.
volatile int signalWriteEnd = -1;

void writeToPipe (int)
{
    // The interrupted code may be about to read errno, which write() can change.
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (signalWriteEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

TerminationSignals::TerminationSignals (std::function<void()> onSignal)
    : callback (std::move (onSignal))
{
    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default action: the app still ends

    readEnd = ends[0];
    signalWriteEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) {
        char bytes[16];
        // Emptied before the callback, or the loop would report the pipe again. Three signals in
        // quick succession can thus give a single call.
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {}
        callback();
    });

    struct sigaction action = {};
    action.sa_handler = writeToPipe;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    // Installed last, once the pipe and its watcher are ready.
    for (const auto signalNumber : handledSignals)
        ::sigaction (signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (readEnd < 0)
        return;

    // Default actions return before the pipe closes, so the handler cannot write to a closed
    // descriptor.
    for (const auto signalNumber : handledSignals)
        ::signal (signalNumber, SIG_DFL);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (signalWriteEnd);
    ::close (readEnd);
    signalWriteEnd = -1;
}
