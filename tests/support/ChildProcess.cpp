// Starting, feeding, watching and stopping a program under test.
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawnp takes the environment explicitly, so the child gets this process's own, including
// changes made to it before Start.
extern char **environ;

namespace
{

constexpr int StopGraceMs = 2000;
// How often an idle reader looks at reaped_, and so about how long the joins in Stop can lag when
// something still holds a pipe open.
constexpr int PollMs = 50;

// Appends a chunk with "\r\n" turned into "\n"; a '\r' at the end of a chunk waits for the next.
void AppendNormalised(std::string &target, const char *chunk, std::size_t size, bool &heldReturn)
{
    for (std::size_t i = 0; i < size; ++i)
    {
        // A held '\r' that no '\n' follows was a bare return and goes out before the current
        // character. "a\r" then "\nb" gives "a\nb", "a\rb" stays as it is, and "\r\r\n" becomes
        // "\r\n".
        if (heldReturn && chunk[i] != '\n')
        {
            target.push_back('\r');
        }
        heldReturn = chunk[i] == '\r';
        if (!heldReturn)
        {
            target.push_back(chunk[i]);
        }
    }
}

// WNOWAIT leaves the child waitable, so this can be asked repeatedly and the pid stays reserved
// until wait4 in Stop.
bool HasExited(pid_t pid)
{
    // With WNOHANG, waitid also returns 0 while the child still runs; si_pid is then 0, which the
    // comparison below tells apart from an end.
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

} // namespace

std::vector<std::string> CommandFromEnvironment(const char *variable)
{
    const char *command = std::getenv(variable);
    return Words(command != nullptr ? command : "");
}

std::vector<std::string> Words(const std::string &commandLine)
{
    std::istringstream words(commandLine);
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
    {
        parts.push_back(word);
    }
    return parts;
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::vector<std::string> &command, bool withInput,
                         std::string &error)
{
    if (command.empty())
    {
        error = "no program to start";
        return false;
    }
    int out[2];
    int err[2];
    int in[2] = {-1, -1};
    // Without O_CLOEXEC the child would inherit the write end of its own input and never see it
    // end. The copies that dup2 makes on 0, 1 and 2 lack the flag, so they survive the exec.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 ||
        (withInput && pipe2(in, O_CLOEXEC) != 0))
    {
        error = "cannot create pipes";
        return false;
    }
    if (withInput)
    {
        // A child that has ended must show up as a failed write, not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
    }
    std::vector<char *> argv;
    // The pointers borrow from command, which outlives the spawn; the list must end in a null
    // pointer.
    for (const std::string &word : command)
    {
        argv.push_back(const_cast<char *>(word.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withInput)
    {
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    }
    else
    {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Its own process group, so that stopping it also reaches helpers it starts (Wine).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While the parent held these write ends, the readers would never see the end of the output.
    close(out[1]);
    close(err[1]);
    if (withInput)
    {
        close(in[0]);
        input_ = in[1];
    }
    // posix_spawnp returns an error number and may leave pid_ undefined, so it goes back to -1,
    // which Stop and WaitForExit take as no child.
    if (spawned != 0)
    {
        pid_ = -1;
        close(out[0]);
        close(err[0]);
        CloseInput();
        error = "cannot start " + command[0];
        return false;
    }
    // Set before the readers start, so no lock is needed here yet.
    exitedEarly_ = false;
    reaped_ = false;
    outputClosed_ = false;
    outputReader_ = std::thread([this, fd = out[0]] { Collect(fd, output_); });
    errorReader_ = std::thread([this, fd = err[0]] { Collect(fd, errors_); });
    return true;
}

bool ChildProcess::WriteInput(const std::string &text)
{
    // A pipe may take only part of the text, so the loop goes on from what was written.
    std::size_t done = 0;
    while (input_ >= 0 && done < text.size())
    {
        const ssize_t written = write(input_, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        if (written <= 0)
        {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    // For an empty text this is the whole answer: true while the input is open.
    return input_ >= 0;
}

void ChildProcess::CloseInput()
{
    if (input_ >= 0)
    {
        close(input_);
        input_ = -1;
    }
}

void ChildProcess::Collect(int fd, std::string &target)
{
    bool heldReturn = false;
    char chunk[65536];
    for (;;)
    {
        // A blocking read could hang in Stop's join if a process outside the group kept the write
        // end open, hence the time-out. Once the child is reaped, a poll that finds nothing means
        // the pipe is drained.
        pollfd entry = {fd, POLLIN, 0};
        const int ready = poll(&entry, 1, PollMs);
        if (ready == 0)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (reaped_)
            {
                break;
            }
            continue;
        }
        const ssize_t got = ready < 0 ? -1 : read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        // 0 is the end of the pipe, when its last writer has closed it.
        if (got <= 0)
        {
            break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        AppendNormalised(target, chunk, static_cast<std::size_t>(got), heldReturn);
        grown_.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    // The output ended on a '\r', so no '\n' can follow and it is kept.
    if (heldReturn)
    {
        target.push_back('\r');
    }
    // WaitUntil looks at standard output only, so the end of the error pipe must not end its
    // waits.
    if (&target == &output_)
    {
        outputClosed_ = true;
    }
    grown_.notify_all();
}

bool ChildProcess::WaitForExit(int timeoutMs)
{
    // Already reaped, by an earlier wait or Stop, or never started; only the recorded result is
    // left.
    if (pid_ < 0)
    {
        return exitedEarly_;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Asked before the deadline, so a time-out of 0 still notices a child that has ended.
    while (!HasExited(pid_))
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child has ended, so Stop skips SIGTERM and the grace period, then reaps it and joins the
    // readers.
    Stop();
    return true;
}

void ChildProcess::Stop()
{
    CloseInput();
    if (pid_ < 0)
    {
        return;
    }
    // Must be asked before any signal is sent, since afterwards an end could be our own doing.
    exitedEarly_ = HasExited(pid_);
    if (!exitedEarly_)
    {
        // A negative pid addresses the whole group, whose id equals the child's pid because Start
        // asked for group 0.
        kill(-pid_, SIGTERM);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(StopGraceMs);
        while (!HasExited(pid_) && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The group id stays reserved until the leader is reaped, so this reaches only our processes.
    kill(-pid_, SIGKILL);
    rusage usage{};
    wait4(pid_, &exitStatus_, 0, &usage);
    peakResidentKiB_ = usage.ru_maxrss;
    pid_ = -1;
    {
        // Set only after wait4, when the child can write no more. The lock must be gone before the
        // joins, as the readers need it to finish.
        std::lock_guard<std::mutex> lock(mutex_);
        reaped_ = true;
    }
    outputReader_.join();
    errorReader_.join();
}

int ChildProcess::ExitCode() const
{
    return WIFEXITED(exitStatus_) ? WEXITSTATUS(exitStatus_) : -1;
}

bool ChildProcess::WaitUntil(const std::function<bool(const std::string &output)> &condition,
                             int timeoutMs) const
{
    // The wait releases the mutex while it sleeps, so the readers can append. The condition runs
    // with it held and must not call Output(), which would lock it again.
    std::unique_lock<std::mutex> lock(mutex_);
    grown_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [&] { return condition(output_) || outputClosed_; });
    // The end of the output or the time-out may have ended the wait, so the condition decides once
    // more.
    return condition(output_);
}

bool ChildProcess::WaitForOutput(const std::string &text, int timeoutMs, int occurrences) const
{
    return WaitUntil([&](const std::string &output)
                     { return Occurrences(output, text) >= occurrences; },
                     timeoutMs);
}

ProgramResult RunProgram(const std::vector<std::string> &command, int timeoutMs)
{
    ChildProcess child;
    std::string error;
    if (!child.Start(command, false, error))
        return {-1, "", error};
    const bool ended = child.WaitForExit(timeoutMs);
    // Does nothing after a normal end; after a time-out it kills the child. Either way the readers
    // are joined before the output is taken.
    child.Stop();
    return {ended ? child.ExitCode() : -1, child.Output(), child.ErrorOutput()};
}

int Occurrences(const std::string &output, const std::string &text)
{
    // The search resumes behind each match, so "aa" occurs once in "aaa" and twice in "aaaa".
    int count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + text.size()))
    {
        ++count;
    }
    return count;
}

std::string ChildProcess::Output() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string ChildProcess::ErrorOutput() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}
