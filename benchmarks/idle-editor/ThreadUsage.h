#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

// What each thread of this process has used so far, by thread id, from the
// kernel's per-thread counts: how often it went to sleep and was woken again,
// and its time on a CPU. Shows which thread an idle cost comes from.
struct ThreadUsage
{
    double cpuSeconds = 0.0;
    long wakeUps = 0;

    static std::map<long, ThreadUsage> now()
    {
        std::map<long, ThreadUsage> threads;
        std::error_code error;

        for (const auto& task : std::filesystem::directory_iterator ("/proc/self/task", error))
        {
            ThreadUsage usage;
            std::ifstream schedstat (task.path() / "schedstat");
            long long nanoseconds = 0;
            if (schedstat >> nanoseconds)
                usage.cpuSeconds = 1.0e-9 * static_cast<double> (nanoseconds);

            std::ifstream status (task.path() / "status");
            for (std::string line; std::getline (status, line);)
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0)
                    usage.wakeUps = std::stol (line.substr (line.find (':') + 1));

            threads[std::stol (task.path().filename().string())] = usage;
        }

        return threads;
    }
};
