#include "RefreshTimer.h"

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace
{
itimerspec every (int intervalMs)
{
    const auto seconds = static_cast<time_t> (intervalMs / 1000);
    const auto nanoseconds = static_cast<long> (intervalMs % 1000) * 1000000L;
    itimerspec spec {};
    spec.it_interval = { seconds, nanoseconds };
    spec.it_value = spec.it_interval;
    return spec;
}
} // namespace

RefreshTimer::RefreshTimer (std::function<void()> onTick)
    : tickCallback (std::move (onTick))
{
    // JUCE's event loop exists once the message manager does; without it the
    // kernel timer would never be polled.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        timerFd = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);

    if (timerFd >= 0)
        juce::LinuxEventLoop::registerFdCallback (timerFd, [this] (int) {
            if (readExpirations())
                tick();
        });
}

RefreshTimer::~RefreshTimer()
{
    stop();

    if (timerFd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (timerFd);
        ::close (timerFd);
    }
}

void RefreshTimer::start (int intervalMs)
{
    jassert (intervalMs > 0);
    running = true;

    if (timerFd >= 0)
    {
        const auto spec = every (intervalMs);

        if (::timerfd_settime (timerFd, 0, &spec, nullptr) == 0)
            return;
    }

    fallback.startTimer (intervalMs);
}

void RefreshTimer::stop()
{
    running = false;
    fallback.stopTimer();

    if (timerFd >= 0)
    {
        const itimerspec disarmed {};
        ::timerfd_settime (timerFd, 0, &disarmed, nullptr);
        readExpirations();
    }
}

void RefreshTimer::tick()
{
    if (running)
        tickCallback();
}

// Clears the timer's count of expirations, however many there were, so the
// event loop sees it quiet until the next one; false if there were none.
bool RefreshTimer::readExpirations()
{
    std::uint64_t expirations = 0;
    ssize_t result = -1;

    do
        result = ::read (timerFd, &expirations, sizeof (expirations));
    while (result < 0 && errno == EINTR);

    return result == static_cast<ssize_t> (sizeof (expirations)) && expirations > 0;
}
