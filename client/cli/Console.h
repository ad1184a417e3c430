// lobby-client's output: whole lines under one lock, so that the reader thread's events, the
// replies to typed commands and the trace never run into each other.
#pragma once

#include <mutex>
#include <ostream>
#include <string>

namespace lobby::cli
{

class Console
{
public:
    Console(std::ostream &out, std::ostream &errors) : out_(out), errors_(errors) {}

    // One line (or several, each with its line end) on standard output, flushed at once.
    void Line(const std::string &line);
    void Text(const std::string &text);
    void ErrorLine(const std::string &line);

    // Says why on standard error and ends the process with the status, from any thread.
    [[noreturn]] void Fail(const std::string &why, int status);

private:
    std::mutex mutex_;
    std::ostream &out_;
    std::ostream &errors_;
};

} // namespace lobby::cli
