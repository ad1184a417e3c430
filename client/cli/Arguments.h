// The command line of lobby-client: which server, which user name, and how to talk.
#pragma once

#include "client/Messages.h"

#include <string>

namespace lobby::cli
{

struct Arguments
{
    std::string host = "127.0.0.1";
    int port = SetupPort; // the server's setup port; its other ports follow it
    std::string name;
    bool script = false; // no greeting, prompt or colour: standard output carries event lines
    bool trace = false;  // every message's bytes in hex on standard error
    bool help = false;
};

// False, with error saying why, for anything but a well-formed command line.
bool ParseArguments(int argc, const char *const *argv, Arguments &arguments, std::string &error);

// Empty when others can be shown the name as it is; otherwise why not.
std::string NameProblem(const std::string &name);

const char *UsageLine();
// The options, one per line, for --help.
const char *OptionsHelp();

} // namespace lobby::cli
