// Serialised, flushed output lines, and the one way the program ends early.
#include "client/cli/Console.h"

#include <cstdlib>

namespace lobby::cli
{
namespace
{

const char *ColourOf(Tone tone)
{
    switch (tone)
    {
    case Tone::Answer:
        return "\x1b[32m";
    case Tone::Notice:
        return "\x1b[33m";
    case Tone::Error:
        return "\x1b[31m";
    case Tone::Plain:
        break;
    }
    return "";
}

constexpr char ColourOff[] = "\x1b[0m";

} // namespace

void Console::Line(const std::string &line, Tone tone)
{
    if (colour_ && tone != Tone::Plain)
    {
        Text(ColourOf(tone) + line + ColourOff + "\n");
        return;
    }
    Text(line + "\n");
}

void Console::Text(const std::string &text)
{
    std::lock_guard<std::mutex> hold(mutex_);
    Write(text);
}

void Console::Write(const std::string &text)
{
    if (editor_ != nullptr)
    {
        editor_->Show(text);
        return;
    }
    out_ << text << std::flush;
}

void Console::ErrorLine(const std::string &line)
{
    std::lock_guard<std::mutex> hold(mutex_);
    errors_ << line << std::endl;
}

void Console::SetPrompt(const std::string &prompt)
{
    if (editor_ != nullptr)
    {
        editor_->SetPrompt(prompt);
    }
}

void Console::Fail(const std::string &why, int status)
{
    std::lock_guard<std::mutex> hold(mutex_);
    out_ << std::flush;
    if (editor_ != nullptr)
    {
        editor_->RestoreTerminal();
        errors_ << "\n";
    }
    errors_ << "lobby-client: " << why << std::endl;
    // The main thread may sit in a read of standard input, which no portable call interrupts;
    // ending here leaves nothing behind that the system does not release. Only the two output
    // streams are flushed: flushing every stream would wait for the lock that the blocked read
    // of standard input holds.
    std::_Exit(status);
}

} // namespace lobby::cli
