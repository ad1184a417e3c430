// The server's command line: with no arguments it runs as it always has; options move its ports
// and pick the interface it listens on.
#pragma once

#include <server/PortPlan.h>

#include <string>

enum class CommandLineAction
{
    Run,
    Help,    // print Usage() and ServerOptionsHelp() on standard output, exit 0
    Version, // print the version on standard output, exit 0
    Usage,   // print the error and Usage() on standard error, exit 2
};

CommandLineAction ParseCommandLine(int argc, const char *const *argv, PortPlan &plan,
                                   std::string &error);

const char *Usage();
const char *ServerOptionsHelp();
