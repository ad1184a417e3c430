// The programs the load tool measures, run as children of the tool. Every wait has a time-out,
// and a watchdog ends the tool and its children should a run hang all the same.
#pragma once

#include <ChildProcess.h>
#include <LobbyScenario.h>

#include <string>
#include <sys/types.h>
#include <vector>

// A child program that is up once its output shows `up`; stopped when the Target goes.
class Target
{
public:
    Target() = default;
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;
    ~Target();

    // False, after saying why on standard output, when it did not come up.
    bool Start(const std::vector<std::string> &command, bool withInput, const std::string &up);

    ChildProcess process;
    pid_t pid = -1;
};

// Past this many seconds the tool kills every running Target and ends.
void StartWatchdog(unsigned seconds);

// Users named prefix + 0, 1, ... through the whole handshake; none, after saying why on standard
// output, if any cannot connect.
Users ConnectUsers(int count, const std::string &prefix, const lobby::ClientOptions &options);
