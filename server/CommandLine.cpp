// Parsing the server's options. Every option is its own word; the ones that take a value take
// the next word.
#include <server/CommandLine.h>

#include <charconv>
#include <string_view>

namespace
{

// Turns the argument words into a port plan and an action. ParseCommandLine walks the words once,
// left to right, and hands each option's value to Number or Ipv4, which write straight into the
// plan. A refused value may already have been stored, so the plan counts only when the action is
// Run.
bool Number(std::string_view text, int low, int high, int &value)
{
    const char *end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // The parse must use up the whole text, so "80x" fails although 80 was read; a number too
    // large for int fails through ec.
    return !text.empty() && result.ec == std::errc() && result.ptr == end && value >= low &&
           value <= high;
}

// A dotted IPv4 address, four decimal parts of 0-255.
bool Ipv4(std::string_view text, std::uint32_t &host)
{
    host = 0;
    for (int part = 0; part < 4; ++part)
    {
        // The last part takes all that is left, so "1.2.3.4.5" fails: its fourth part is "4.5",
        // and Number stops at the dot.
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        int value = 0;
        if (dot == std::string_view::npos || dot > 3 || !Number(text.substr(0, dot), 0, 255, value))
            return false;
        host = host << 8 | static_cast<std::uint32_t>(value);
        text.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return true;
}

} // namespace

const char *Usage()
{
    return "usage: server [--port BASE] [--bind ADDR] | --help | --version";
}

const char *ServerOptionsHelp()
{
    return "The lobby server. Without options it listens on every interface: TCP 5555 for set-up,\n"
           "TCP 5557-5566 and UDP 5567-5576 for the users of slots 0-9, and logs on standard\n"
           "output.\n"
           "  --port BASE   set-up port BASE (1000-9978); slot s then gets TCP BASE+2+s and UDP\n"
           "                BASE+12+s, so that several lobbies can run on one machine\n"
           "  --bind ADDR   listen on this IPv4 address only (default: every interface)\n"
           "  --help        this text\n"
           "  --version     the version\n";
}

CommandLineAction ParseCommandLine(int argc, const char *const *argv, PortPlan &plan,
                                   std::string &error)
{
    // The first word that decides the outcome ends the walk, so --help hides any mistake after it
    // but not one before it. An option given twice keeps its last value.
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h")
            return CommandLineAction::Help;
        if (word == "--version")
            return CommandLineAction::Version;
        if (word != "--port" && word != "--bind")
        {
            error = "unknown argument " + std::string(word);
            return CommandLineAction::Usage;
        }
        if (i + 1 >= argc)
        {
            error = std::string(word) + " needs a value";
            return CommandLineAction::Usage;
        }
        // The next word is taken whatever it looks like: in "--port --help", --help is the value
        // and is refused as a number.
        const std::string_view value = argv[++i];
        if (word == "--port" && !Number(value, LowestSetupPort, HighestSetupPort, plan.setupPort))
        {
            error = "--port takes a number from " + std::to_string(LowestSetupPort) + " to " +
                    std::to_string(HighestSetupPort);
            return CommandLineAction::Usage;
        }
        if (word == "--bind" && !Ipv4(value, plan.bindHost))
        {
            error = "--bind takes an IPv4 address such as 127.0.0.1";
            return CommandLineAction::Usage;
        }
    }
    return CommandLineAction::Run;
}
