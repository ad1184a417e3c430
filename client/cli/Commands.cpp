// Parsing typed lines into commands, with the limits the server sets checked before anything is
// sent: the server answers a game it cannot create with silence, so the client says it here.
#include "client/cli/Commands.h"

#include "client/Messages.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace lobby::cli
{
namespace
{

// Turns one typed line into a Command, or into an error text. ParseCommand sorts chat from
// commands, splits a command into words, finds its row in the Commands table and lets
// TakeArguments check and store the words by kind. The same rows produce the usage errors and the
// help list, so a row's texts are what the user sees, while the rules are in TakeArguments.
// Callers pass in an empty error, since the usage text is written only when no more exact one is
// there.
struct Syntax
{
    const char *name;
    CommandKind kind;
    const char *arguments;
    const char *meaning;
};

constexpr int MinPlayers = 2; // capacity 1 is the byte 0 on the wire, which would end the message
// Damage goes out negated (the server adds the amount to the health), as one signed byte.
constexpr int MaxAmount = 127;

// Two names may share a kind, as /who and /users do. The limits in these texts are plain words and
// have to be kept in step with the constants that TakeArguments checks.
const Syntax Commands[] = {
    {"/who", CommandKind::Who, "", "who is in your game, or what is known of the lobby"},
    {"/users", CommandKind::Who, "", "the same as /who"},
    {"/games", CommandKind::Games, "", "the games, with what is known of each"},
    {"/create", CommandKind::Create, "NAME MAP PLAYERS",
     "create a game for 2-10 players and join it (names up to 19 characters)"},
    {"/join", CommandKind::Join, "N", "join game N (0-9)"},
    {"/leave", CommandKind::Leave, "[N]", "leave your game (N: only if it is game N)"},
    {"/ready", CommandKind::Ready, "TEXT", "ready to play; TEXT is shown to the other players"},
    {"/damage", CommandKind::Damage, "ID AMOUNT",
     "take AMOUNT (up to 127) off user ID's health; a negative AMOUNT heals"},
    {"/send", CommandKind::Send, "HEX",
     "send a game datagram of up to 12 bytes in hex (padded with zeros) once the game runs"},
    {"/datagrams", CommandKind::Datagrams, "on|off", "show the game datagrams that arrive"},
    {"/quit", CommandKind::Quit, "", "leave the lobby"},
    {"/help", CommandKind::Help, "", "this list"},
};

std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos)
    {
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole word has to be a number: "4x" stops short of end and is refused. value may already be
// overwritten when the range check fails, so it counts only on true.
bool Number(const std::string &word, int low, int high, int &value)
{
    const char *end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

// The words after the command as one run of hex digit pairs (blanks between pairs allowed),
// padded with zero bytes to a whole datagram.
bool HexBytes(const std::vector<std::string> &words, std::string &bytes)
{
    std::string digits;
    // Word 0 is the command itself. The rest is joined before it is cut into pairs, so "/send 0a
    // ff" and "/send 0aff" give the same two bytes.
    for (std::size_t i = 1; i < words.size(); ++i)
    {
        digits += words[i];
    }
    if (digits.empty() || digits.size() % 2 != 0 || digits.size() > 2 * DatagramSize)
    {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < digits.size(); i += 2)
    {
        const char *pair = digits.data() + i;
        unsigned value = 0;
        // A sign, an "0x" or a letter past f stops the parse early and leaves ptr short of the two
        // digits.
        if (std::from_chars(pair, pair + 2, value, 16).ptr != pair + 2)
        {
            return false;
        }
        bytes.push_back(static_cast<char>(value));
    }
    bytes.resize(DatagramSize, '\0');
    return true;
}

std::string Usage(const Syntax &syntax)
{
    std::string usage = std::string("usage: ") + syntax.name;
    if (*syntax.arguments != '\0')
    {
        usage.append(" ").append(syntax.arguments);
    }
    return usage + " (" + syntax.meaning + ")";
}

// Fills the command's fields from the words after its name; false if they do not fit.
bool TakeArguments(const std::vector<std::string> &words, Command &command, std::string &error)
{
    switch (command.kind)
    {
    case CommandKind::Create:
        // Four words are the command and its three arguments, so neither name can hold a blank.
        // error stays empty here, which makes ParseCommand answer with the usage line.
        if (words.size() != 4 || !Number(words[3], MinPlayers, MaxUsers, command.number))
        {
            return false;
        }
        if (words[1].size() > MaxGameNameLength || words[2].size() > MaxGameNameLength)
        {
            error = "game and map names are at most " + std::to_string(MaxGameNameLength) +
                    " characters";
            return false;
        }
        command.text = words[1];
        command.mapName = words[2];
        return true;
    case CommandKind::Join:
        return words.size() == 2 && Number(words[1], 0, MaxGames - 1, command.number);
    case CommandKind::Leave:
        // Stands for the user's own game when no number follows; otherwise Number overwrites it.
        command.number = -1;
        return words.size() == 1 ||
               (words.size() == 2 && Number(words[1], 0, MaxGames - 1, command.number));
    case CommandKind::Send:
        return words.size() >= 2 && HexBytes(words, command.text);
    case CommandKind::Datagrams:
        // Gives 1 for "on" and 0 for the rest; the next line refuses anything but the two words.
        command.number = words.size() == 2 && words[1] == "on";
        return words.size() == 2 && (words[1] == "on" || words[1] == "off");
    case CommandKind::Damage:
        return words.size() == 3 && Number(words[1], 0, MaxUsers - 1, command.number) &&
               Number(words[2], -MaxAmount, MaxAmount, command.amount);
    case CommandKind::Ready: // the rest of the line, spaces and all
        return true;
    default:
        return words.size() == 1;
    }
}

} // namespace

bool ParseCommand(const std::string &line, Command &command, std::string &error)
{
    command = Command();
    if (line.empty())
    {
        return true;
    }
    if (line[0] != '/' || line.compare(0, 2, "//") == 0)
    {
        command.kind = CommandKind::Chat;
        // "//help" loses one slash and becomes the chat text "/help".
        command.text = line[0] == '/' ? line.substr(1) : line;
        return true;
    }
    const std::vector<std::string> words = Words(line);
    for (const Syntax &syntax : Commands)
    {
        if (words[0] != syntax.name)
        {
            continue;
        }
        command.kind = syntax.kind;
        if (command.kind == CommandKind::Ready)
        {
            // Cut from the line, not put together from the words, so that runs of blanks inside
            // the player text survive.
            const std::size_t blank = line.find(' ');
            command.text = blank == std::string::npos ? "" : line.substr(blank + 1);
        }
        if (TakeArguments(words, command, error))
        {
            return true;
        }
        if (error.empty())
        {
            error = Usage(syntax);
        }
        return false;
    }
    error = "unknown command " + words[0] + " (/help lists the commands)";
    return false;
}

const char *CommandsHelp()
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static const std::string help = []
    {
        std::string text = "  TEXT                      chat: to the lobby, or to your game\n";
        for (const Syntax &syntax : Commands)
        {
            std::string usage = std::string(syntax.name) + " " + syntax.arguments;
            // Pads to 26 columns so that the meanings line up: "/who " gets 21 more blanks. A
            // usage of 26 characters or more still grows by one blank instead of being cut.
            usage.resize(std::max<std::size_t>(usage.size() + 1, 26), ' ');
            text += "  " + usage + syntax.meaning + "\n";
        }
        return text + "  //TEXT                    chat that starts with /\n";
    }();
    return help.c_str();
}

} // namespace lobby::cli
