// Starting the server under test from the command line that the environment names.
#include "ServerProcess.h"

bool ServerProcess::Start(std::string &error, const std::vector<std::string> &arguments)
{
    std::vector<std::string> command = CommandFromEnvironment("GAMEKIT_SERVER");
    if (command.empty())
    {
        error = "GAMEKIT_SERVER names no server command";
        return false;
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ChildProcess::Start(command, false, error);
}
