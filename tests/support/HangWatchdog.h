#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

// Runs calls on untrusted input under a time bound. A call that hangs cannot
// be interrupted, so when one runs longer than the limit the watchdog saves
// its input to a file, says so and ends the process with a failure. Under
// the address sanitizer the input of a call that crashes is saved the same
// way before the sanitizer ends the process.
//
// The limit counts the processor time of the calling thread, so a machine
// too busy to run the call does not make it look hung; a call that waits
// without running is caught once the wall-clock time reaches sixty limits.
class HangWatchdog
{
public:
    // Inputs are saved into `failureFolder` (the working directory when empty)
    // as files named after `inputName` and a running number.
    HangWatchdog (std::chrono::milliseconds callLimit, std::string failureFolder, std::string inputName)
        : limit (callLimit),
          folder (failureFolder.empty() ? std::string (".") : std::move (failureFolder)),
          name (std::move (inputName)),
          thread ([this] { watch(); })
    {
#if defined(__SANITIZE_ADDRESS__)
        current() = this;
        __sanitizer_set_death_callback ([] {
            if (auto* watchdog = current())
                watchdog->saveArmedInput ("crash");
        });
#endif
    }

    ~HangWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback (nullptr);
        current() = nullptr;
#endif
    }

    // Runs `call`, which works on the `size` bytes at `input`.
    template <typename Call>
    void run (const void* input, std::size_t size, Call&& call)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto* bytes = static_cast<const unsigned char*> (input);
            armedInput.assign (bytes, bytes + size);
            pthread_getcpuclockid (pthread_self(), &callerClock);
            armedCpuSince = cpuTime();
            armedSince = std::chrono::steady_clock::now();
            armed = true;
        }

        call();

        const std::lock_guard<std::mutex> lock (mutex);
        armed = false;
        ++completedCalls;
    }

    std::size_t numCompletedCalls() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return completedCalls;
    }

    // Saves the input of the call in progress and returns the file's path
    // (empty when no call is in progress).
    std::string saveArmedInput (const char* reason)
    {
        // No lock: this also runs while the armed call has died or hangs, and
        // the input does not change while a call is in progress.
        if (! armed)
            return {};

        const auto path = folder + "/" + name + "-" + reason + "-" + std::to_string (completedCalls) + ".bin";
        if (auto* file = std::fopen (path.c_str(), "wb"))
        {
            std::fwrite (armedInput.data(), 1, armedInput.size(), file);
            std::fclose (file);
            std::fprintf (stderr, "Saved the input of the failing call to %s\n", path.c_str());
        }
        return path;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (! stopping)
        {
            wake.wait_for (lock, std::chrono::milliseconds (50));

            if (armed
                && (cpuTime() - armedCpuSince > limit || std::chrono::steady_clock::now() - armedSince > 60 * limit))
            {
                std::fprintf (stderr, "A call ran longer than %lld ms: hang\n", (long long) limit.count());
                saveArmedInput ("hang");
                std::fflush (nullptr);
                std::_Exit (EXIT_FAILURE);
            }
        }
    }

    // The processor time the calling thread has used.
    std::chrono::nanoseconds cpuTime() const
    {
        timespec now {};
        clock_gettime (callerClock, &now);
        return std::chrono::seconds (now.tv_sec) + std::chrono::nanoseconds (now.tv_nsec);
    }

#if defined(__SANITIZE_ADDRESS__)
    static HangWatchdog*& current()
    {
        static HangWatchdog* instance = nullptr;
        return instance;
    }
#endif

    const std::chrono::milliseconds limit;
    const std::string folder;
    const std::string name;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<unsigned char> armedInput;
    clockid_t callerClock = CLOCK_THREAD_CPUTIME_ID;
    std::chrono::nanoseconds armedCpuSince {};
    std::chrono::steady_clock::time_point armedSince;
    std::atomic<bool> armed { false };
    bool stopping = false;
    std::size_t completedCalls = 0;
    std::thread thread;
};
