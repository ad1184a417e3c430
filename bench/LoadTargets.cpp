// Children of the load tool and their watchdog.
#include "LoadTargets.h"

#include <ProcessProbe.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int StartUpMs = 10000;

// The Targets running now, for the watchdog: each is the leader of its own process group.
std::array<std::atomic<pid_t>, 4> running{-1, -1, -1, -1};
} // namespace

bool Target::Start(const std::vector<std::string> &command, bool withInput, const std::string &up)
{
    std::string error;
    // The wait is reached only if the child was started; after either failure the message includes
    // what the child has written.
    if (!process.Start(command, withInput, error) || !process.WaitForOutput(up, StartUpMs))
    {
        std::printf("cannot start %s: %s%s%s\n", command[0].c_str(), error.c_str(),
                    process.Output().c_str(), process.ErrorOutput().c_str());
        return false;
    }
    pid = NewestChild();
    for (std::atomic<pid_t> &entry : running)
    {
        // A failed exchange overwrites free with the pid found in the slot, so it starts at -1
        // again for each slot; otherwise the next exchange could replace another Target's pid.
        pid_t free = -1;
        if (entry.compare_exchange_strong(free, pid))
            break;
    }
    return pid > 0;
}

Target::~Target()
{
    for (std::atomic<pid_t> &entry : running)
    {
        // Clears only the slot that holds this pid, and does so before Stop, so the watchdog no
        // longer finds a process that is about to end.
        pid_t mine = pid;
        entry.compare_exchange_strong(mine, -1);
    }
    process.Stop();
}

void StartWatchdog(unsigned seconds)
{
    std::thread(
        [seconds]
        {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            std::fprintf(stderr, "still running after %u s, giving up\n", seconds);
            // A negative pid makes kill signal the whole process group, so the child's own
            // children in that group end too.
            for (const std::atomic<pid_t> &entry : running)
                if (entry > 0)
                    kill(-entry, SIGKILL);
            // Ends the tool at once, without running destructors or exit handlers that might wait
            // on whatever hangs.
            _exit(1);
        })
        .detach();
}

Users ConnectUsers(int count, const std::string &prefix, const lobby::ClientOptions &options)
{
    Users users;
    // The fourth argument selects the overload that fills users and returns the reason for a
    // failure, so this is not a recursive call.
    const std::string failure = ::ConnectUsers(count, prefix, options, users);
    if (failure.empty())
        return users;
    std::printf("%s\n", failure.c_str());
    return {};
}
