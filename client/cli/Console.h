// lobby-client's output: whole lines under one lock, so that the reader threads' events, the
// answers to typed commands and the trace never run into each other. On a terminal with a line
// editor the lines appear above the line being typed; with colour on, each kind of line has its
// own.
#pragma once

#include "client/cli/LineEditor.h"

#include <mutex>
#include <ostream>
#include <string>

namespace lobby::cli
{

// What a line is, which picks its colour.
enum class Tone
{
    Plain,  // what others say, and lists
    Answer, // the outcome of the user's own command
    Notice, // something that happened in the lobby or the game
    Error,  // a command that could not be carried out
};

class Console
{
public:
    // editor may be none; colour only matters on a terminal.
    Console(std::ostream &out, std::ostream &errors, LineEditor *editor = nullptr,
            bool colour = false)
        : out_(out), errors_(errors), editor_(editor), colour_(colour)
    {
    }

    // One line (or several, each with its line end) on standard output, flushed at once.
    void Line(const std::string &line, Tone tone = Tone::Plain);
    void Text(const std::string &text);
    void ErrorLine(const std::string &line);
    void SetPrompt(const std::string &prompt);

    // Says why on standard error and ends the process with the status, from any thread.
    [[noreturn]] void Fail(const std::string &why, int status);

private:
    void Write(const std::string &text);

    std::mutex mutex_;
    std::ostream &out_;
    std::ostream &errors_;
    LineEditor *const editor_;
    const bool colour_;
};

} // namespace lobby::cli
