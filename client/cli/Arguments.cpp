// Parsing lobby-client's options. Every option is its own word; the ones that take a value take
// the next word.
#include "client/cli/Arguments.h"

#include "client/Framing.h"

#include <string_view>

namespace lobby::cli
{

const char *UsageLine()
{
    return "usage: lobby-client --name NAME [--host ADDR] [--script] [--trace]";
}

const char *OptionsHelp()
{
    return "  --name NAME   the user name others see\n"
           "  --host ADDR   the server's address (default 127.0.0.1; its ports are fixed)\n"
           "  --script      no greeting: only event and error lines on standard output, for\n"
           "                commands piped in\n"
           "  --trace       every message's bytes in hex on standard error\n"
           "  --help        this text\n";
}

namespace
{

// The protocol separates a name from what follows it with a line feed, and the name has to fit
// in one establish message after its two header bytes.
bool IsUsableName(const std::string &name, std::string &error)
{
    if (name.find('\n') != std::string::npos)
    {
        error = "a name cannot hold a line feed";
        return false;
    }
    if (name.size() > MaxMessageLength - 2)
    {
        error = "the name is longer than " + std::to_string(MaxMessageLength - 2) + " bytes";
        return false;
    }
    return true;
}

} // namespace

bool ParseArguments(int argc, const char *const *argv, Arguments &arguments, std::string &error)
{
    bool named = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view word = argv[i];
        const bool takesValue = word == "--host" || word == "--name";
        if (takesValue && i + 1 >= argc)
        {
            error = std::string(word) + " needs a value";
            return false;
        }
        if (word == "--host")
        {
            arguments.host = argv[++i];
        }
        else if (word == "--name")
        {
            arguments.name = argv[++i];
            named = true;
        }
        else if (word == "--script")
        {
            arguments.script = true;
        }
        else if (word == "--trace")
        {
            arguments.trace = true;
        }
        else if (word == "--help" || word == "-h")
        {
            arguments.help = true;
            return true;
        }
        else
        {
            error = "unknown argument " + std::string(word);
            return false;
        }
    }
    if (!named)
    {
        error = "--name is required";
        return false;
    }
    return IsUsableName(arguments.name, error);
}

} // namespace lobby::cli
