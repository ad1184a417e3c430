// Typed lines from a person at a terminal: a prompt, line editing and history, and output that
// appears above the line being typed instead of running into it.
#pragma once

#include <memory>
#include <string>

namespace lobby::cli
{

class LineEditor
{
public:
    // The editor of this process's terminal; none when standard input and output are not both
    // a terminal, or when this build has no line editing (plain lines are read then).
    static std::unique_ptr<LineEditor> Open();

    virtual ~LineEditor() = default;

    // The next typed line, on the thread that opened the editor; false at the end of input.
    virtual bool ReadLine(std::string &line) = 0;
    // Text of whole lines, from any thread: shown above the line being typed, which is then
    // drawn again as it was.
    virtual void Show(const std::string &text) = 0;
    // From any thread; shown from the next redraw on.
    virtual void SetPrompt(const std::string &prompt) = 0;
    // Puts the terminal back as it was found, from any thread, just before the process ends.
    virtual void RestoreTerminal() = 0;
};

// Whether standard output is a terminal that takes colour sequences.
bool OutputTakesColour();

} // namespace lobby::cli
