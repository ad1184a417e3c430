// What a typed line asks for: a plain line is chat, a line starting with '/' a command.
#pragma once

#include <string>

namespace lobby::cli
{

enum class CommandKind
{
    Nothing, // an empty line
    Chat,
    Users,
    Games,
    Create,
    Join,
    Leave,
    Ready,
    Damage,
    Quit,
    Help,
};

struct Command
{
    CommandKind kind = CommandKind::Nothing;
    std::string text;    // chat text, player text, game name
    std::string mapName; // Create
    int number = 0;      // game slot (Join, Leave), capacity (Create), target user id (Damage)
    int amount = 0;      // Damage: points taken off the target's health
};

// False, with error saying what is wrong, for a line that asks for nothing the client can send.
// A line starting with "//" is chat starting with "/".
bool ParseCommand(const std::string &line, Command &command, std::string &error);

// The commands, one per line, for /help and --help.
const char *CommandsHelp();

} // namespace lobby::cli
