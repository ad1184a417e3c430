// The real server binary as a child process: its standard output (the log) and standard error
// collected by reader threads, waits on the log, and a stop that always reaps the process.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

class ServerProcess
{
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Starts the command line in GAMEKIT_SERVER (e.g. "wine /path/server.exe"), split at blanks.
    bool Start(std::string &error);
    // Asks the server to end (SIGTERM), kills it if it has not after a grace period, reaps it and
    // collects the rest of its output.
    void Stop();

    // True once the condition holds for the log, false after timeoutMs or once the log has ended
    // without it.
    bool WaitUntil(const std::function<bool(const std::string &log)> &condition,
                   int timeoutMs) const;
    // True once text has appeared at least `occurrences` times in the log.
    bool WaitForLog(const std::string &text, int timeoutMs, int occurrences = 1) const;
    // The log so far, with Windows line ends normalised to "\n".
    std::string Log() const;
    std::string ErrorOutput() const;
    // Set by Stop when the server had already ended by itself (a crash, an abort).
    bool ExitedEarly() const { return exitedEarly_; }
    int ExitStatus() const { return exitStatus_; }

private:
    // Keeps reading one pipe until its writer is gone, or until Stop says the process is reaped
    // and the pipe has been drained.
    void Collect(int fd, std::string &target);

    pid_t pid_ = -1;
    bool exitedEarly_ = false;
    int exitStatus_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::string log_;
    std::string errors_;
    bool reaped_ = false;    // guarded by mutex_
    bool logClosed_ = false; // guarded by mutex_: the server's standard output has ended
    std::thread logReader_;
    std::thread errorReader_;
};

// How often text occurs in a log, counting non-overlapping occurrences.
int Occurrences(const std::string &log, const std::string &text);
