#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into a call on the message thread, so the
// app can save and quit as it does from its window: a session manager, a
// service manager or a closing terminal ends it without losing its settings.
// The handler only writes a byte to a pipe, the one thing that is safe in a
// signal handler; JUCE's Linux event loop watches the other end.
class TerminationSignals
{
public:
    explicit TerminationSignals (std::function<void()> onSignal);
    ~TerminationSignals();

    TerminationSignals (const TerminationSignals&) = delete;
    TerminationSignals& operator= (const TerminationSignals&) = delete;

private:
    std::function<void()> callback;
    int readEnd = -1;
};
