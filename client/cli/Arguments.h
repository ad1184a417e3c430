// The command line of lobby-client: which server, which user name, and how to talk.
#pragma once

#include <string>

namespace lobby::cli
{

struct Arguments
{
    std::string host = "127.0.0.1";
    std::string name;
    bool script = false; // no greeting: standard output carries event and error lines only
    bool trace = false;  // every message's bytes in hex on standard error
    bool help = false;
};

// False, with error saying why, for anything but a well-formed command line.
bool ParseArguments(int argc, const char *const *argv, Arguments &arguments, std::string &error);

const char *UsageLine();
// The options, one per line, for --help.
const char *OptionsHelp();

} // namespace lobby::cli
