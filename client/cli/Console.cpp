// Serialised, flushed output lines, and the one way the program ends early.
#include "client/cli/Console.h"

#include <cstdlib>

namespace lobby::cli
{

void Console::Line(const std::string &line)
{
    Text(line + "\n");
}

void Console::Text(const std::string &text)
{
    std::lock_guard<std::mutex> hold(mutex_);
    out_ << text << std::flush;
}

void Console::ErrorLine(const std::string &line)
{
    std::lock_guard<std::mutex> hold(mutex_);
    errors_ << line << std::endl;
}

void Console::Fail(const std::string &why, int status)
{
    std::lock_guard<std::mutex> hold(mutex_);
    out_ << std::flush;
    errors_ << "lobby-client: " << why << std::endl;
    // The main thread may sit in a read of standard input, which no portable call interrupts;
    // ending here leaves nothing behind that the system does not release. Only the two output
    // streams are flushed: flushing every stream would wait for the lock that the blocked read
    // of standard input holds.
    std::_Exit(status);
}

} // namespace lobby::cli
