// What a typed line asks for: a plain line is chat, a line starting with '/' a command.
#pragma once

#include <string>

namespace lobby::cli
{

enum class CommandKind
{
    Nothing, // an empty line
    Chat,
    Who,
    Games,
    Create,
    Join,
    Leave,
    Ready,
    Damage,
    Send,
    Datagrams,
    Quit,
    Help,
};

struct Command
{
    CommandKind kind = CommandKind::Nothing;
    std::string text;    // chat text, player text, game name, datagram bytes (Send)
    std::string mapName; // Create
    // Game slot (Join; Leave, where -1 means the user's own game), capacity (Create), target user
    // id (Damage), 1 or 0 (Datagrams on or off).
    int number = 0;
    int amount = 0; // Damage: points taken off the target's health
};

// False, with error saying what is wrong, for a line that asks for nothing the client can send.
// A line starting with "//" is chat starting with "/".
bool ParseCommand(const std::string &line, Command &command, std::string &error);

// The commands, one per line, for /help and --help.
const char *CommandsHelp();

} // namespace lobby::cli
