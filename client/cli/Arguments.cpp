// Parsing lobby-client's options. Every option is its own word; the ones that take a value take
// the next word.
#include "client/cli/Arguments.h"

#include "client/Framing.h"

#include <charconv>
#include <string_view>

namespace lobby::cli
{

// Turns argv into an Arguments record, or into one error text. ParseArguments walks the words
// once, hands the port's word to Port and, after the last word, the name to NameProblem, so the
// first problem met is the one reported. The two text functions return string literals, which live
// as long as the program.
const char *UsageLine()
{
    return "usage: lobby-client --name NAME [--host ADDR] [--port BASE] [--script] [--trace]";
}

const char *OptionsHelp()
{
    return "  --name NAME   the user name others see (printable characters, at most 4094 bytes)\n"
           "  --host ADDR   the server's address (default 127.0.0.1)\n"
           "  --port BASE   the server's setup port (default 5555), as given to its --port\n"
           "  --script      no greeting, prompt or colour: only event and error lines on\n"
           "                standard output, for commands piped in\n"
           "  --trace       every message's bytes in hex on standard error\n"
           "  --help        this text\n"
           "Colours are used on a terminal unless NO_COLOR is set.\n";
}

std::string NameProblem(const std::string &name)
{
    if (name.empty())
    {
        return "the name is empty";
    }
    // Others would see such bytes only made visible, and a line feed would cut the name short
    // in every list the server sends.
    for (const char c : name)
    {
        // A plain char may be signed: the UTF-8 byte 0xc3 would then be -61, count as below 0x20
        // and be refused. As unsigned it is 195 and accepted.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
        {
            return "the name holds a control character";
        }
    }
    // It has to fit in one establish message after its two header bytes.
    if (name.size() > MaxMessageLength - 2)
    {
        return "the name is longer than " + std::to_string(MaxMessageLength - 2) + " bytes";
    }
    return "";
}

namespace
{

bool Port(std::string_view word, int &port)
{
    const char *end = word.data() + word.size();
    // from_chars skips no blanks and stops where the digits end, so "55x" fails on result.ptr and
    // an empty word on result.ec.
    const std::from_chars_result result = std::from_chars(word.data(), end, port);
    return result.ec == std::errc() && result.ptr == end && port >= LowestSetupPort &&
           port <= HighestSetupPort;
}

} // namespace

bool ParseArguments(int argc, const char *const *argv, Arguments &arguments, std::string &error)
{
    bool named = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view word = argv[i];
        const bool takesValue = word == "--host" || word == "--name" || word == "--port";
        // Checked before any branch reads argv[++i], so none of them steps past the last word. The
        // value itself is not looked at: "--name --script" names the user "--script".
        if (takesValue && i + 1 >= argc)
        {
            error = std::string(word) + " needs a value";
            return false;
        }
        if (word == "--host")
        {
            arguments.host = argv[++i];
        }
        else if (word == "--port")
        {
            if (!Port(argv[++i], arguments.port))
            {
                error = "--port takes a number from " + std::to_string(LowestSetupPort) + " to " +
                        std::to_string(HighestSetupPort);
                return false;
            }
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
            // Ends the walk with success, perhaps with no name set, so a caller has to look at
            // arguments.help before using the rest. Words after --help go unread; a bad word
            // before it still fails.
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
    error = NameProblem(arguments.name);
    return error.empty();
}

} // namespace lobby::cli
