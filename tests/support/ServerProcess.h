// The real server binary as a child process; its standard output is the server's log.
#pragma once

#include "ChildProcess.h"

class ServerProcess : public ChildProcess
{
public:
    // Starts the command line in GAMEKIT_SERVER (e.g. "wine /path/server.exe"), with these
    // arguments after it.
    bool Start(std::string &error, const std::vector<std::string> &arguments = {});

    std::string Log() const { return Output(); }
    bool WaitForLog(const std::string &text, int timeoutMs, int occurrences = 1) const
    {
        return WaitForOutput(text, timeoutMs, occurrences);
    }
};
