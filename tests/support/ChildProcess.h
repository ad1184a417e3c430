// The one way the tests and the benchmarks run a program: as a child process, its standard output
// and standard error collected by reader threads, its standard input fed by the caller (or
// /dev/null), waits on the output, and a stop that always reaps the process.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts the program command[0] (looked up in PATH) with the other words as its arguments.
    // With input the child reads a pipe that WriteInput feeds, otherwise /dev/null.
    bool Start(const std::vector<std::string> &command, bool withInput, std::string &error);
    // False once the child no longer reads its input (or has none).
    bool WriteInput(const std::string &text);
    // The child sees the end of its input.
    void CloseInput();

    // True once the child has ended by itself within timeoutMs; it is then reaped (as by Stop),
    // with ExitStatus and ExitCode set and all of its output collected.
    bool WaitForExit(int timeoutMs);
    // Asks the child to end (SIGTERM), kills it if it has not after a grace period, reaps it and
    // collects the rest of its output.
    void Stop();

    // True once the condition holds for the standard output so far, false after timeoutMs or
    // once the output has ended without it.
    bool WaitUntil(const std::function<bool(const std::string &output)> &condition,
                   int timeoutMs) const;
    // True once text has appeared at least `occurrences` times in the standard output.
    bool WaitForOutput(const std::string &text, int timeoutMs, int occurrences = 1) const;
    // The standard output so far, with Windows line ends normalised to "\n".
    std::string Output() const;
    std::string ErrorOutput() const;
    // Set when the child had already ended by itself when it was reaped (a crash, an abort, or
    // the end that WaitForExit waited for).
    bool ExitedEarly() const { return exitedEarly_; }
    // The wait status, and the exit code it holds (-1 when a signal ended the child).
    int ExitStatus() const { return exitStatus_; }
    int ExitCode() const;
    // The most memory the child ever had resident, in KiB, once it has been reaped.
    long PeakResidentKiB() const { return peakResidentKiB_; }

private:
    // Keeps reading one pipe until its writer is gone, or until Stop says the process is reaped
    // and the pipe has been drained.
    void Collect(int fd, std::string &target);

    pid_t pid_ = -1;
    int input_ = -1;
    bool exitedEarly_ = false;
    int exitStatus_ = 0;
    long peakResidentKiB_ = -1;
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::string output_;
    std::string errors_;
    bool reaped_ = false;       // guarded by mutex_
    bool outputClosed_ = false; // guarded by mutex_: the child's standard output has ended
    std::thread outputReader_;
    std::thread errorReader_;
};

struct ProgramResult
{
    int exitCode;    // -1 when it could not start, or a signal ended it
    std::string out; // standard output
    std::string err; // standard error
};

// Runs the program command[0] with the other words as its arguments (no shell involved) to its
// end, which it must reach within timeoutMs (it is stopped otherwise, and counts as failed).
ProgramResult RunProgram(const std::vector<std::string> &command, int timeoutMs = 120000);

// The words of a command line, split at blanks (no quoting).
std::vector<std::string> Words(const std::string &commandLine);
// The words of a command line kept in an environment variable (e.g. "wine /path/server.exe");
// empty when the variable is not set.
std::vector<std::string> CommandFromEnvironment(const char *variable);

// How often text occurs in an output, counting non-overlapping occurrences.
int Occurrences(const std::string &output, const std::string &text);
