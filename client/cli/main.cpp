// lobby-client: an interactive command-line client for the lobby server. Plain lines are chat,
// lines starting with '/' are commands; every command answers, and what happens in the lobby and
// the game shows up as a line.
#include "client/LobbyClient.h"
#include "client/cli/Arguments.h"
#include "client/cli/Commands.h"
#include "client/cli/Console.h"
#include "client/cli/EventText.h"
#include "client/cli/LineEditor.h"
#include "client/cli/Session.h"

#include <cstdlib>
#include <iostream>

using namespace lobby;
using namespace lobby::cli;

namespace
{

// Colour needs three things: no script mode, NO_COLOR unset or empty, and an output that takes it.
// NO_COLOR=0 therefore turns colour off, since any non-empty value counts.
bool WantsColour(const Arguments &arguments)
{
    const char *noColour = std::getenv("NO_COLOR");
    return !arguments.script && (noColour == nullptr || *noColour == '\0') && OutputTakesColour();
}

} // namespace

// Returns 2 for bad arguments, 1 when connecting fails, and otherwise 0 for help or whatever Run
// gives. Each failure returns early, so a session only starts on a connected client.
int main(int argc, char **argv)
{
    Arguments arguments;
    std::string error;
    if (!ParseArguments(argc, argv, arguments, error))
    {
        std::cerr << "lobby-client: " << error << "\n" << UsageLine() << std::endl;
        return ExitUsage;
    }
    if (arguments.help)
    {
        std::cout << UsageLine() << "\n\n"
                  << OptionsHelp() << "\ncommands, once connected:\n"
                  << CommandsHelp() << std::flush;
        return ExitOk;
    }

    // Null in script mode, and Run then reads std::cin. Console and Run get the raw pointer, so
    // the editor is declared first and destroyed after both console and session.
    const std::unique_ptr<LineEditor> editor = arguments.script ? nullptr : LineEditor::Open();
    Console console(std::cout, std::cerr, editor.get(), WantsColour(arguments));
    ClientOptions options;
    options.host = arguments.host;
    options.setupPort = arguments.port;
    if (arguments.trace)
    {
        // Holds console by reference, so console must outlive client; declaring it earlier ensures
        // that.
        options.trace = [&console](TraceDirection direction, int serverPort, std::string_view bytes)
        {
            console.ErrorLine((direction == TraceDirection::Sent ? "-> " : "<- ") +
                              std::to_string(serverPort) + "  " + Hex(bytes));
        };
    }
    LobbyClient client(options);
    if (!client.Connect(arguments.name))
    {
        console.ErrorLine("lobby-client: cannot connect to " + Shown(arguments.host) + ": " +
                          client.Error());
        return ExitConnection;
    }
    console.Line("connected to " + Shown(arguments.host) + " as " + arguments.name + " (user " +
                     std::to_string(client.Id()) + ")",
                 Tone::Answer);
    if (!arguments.script)
    {
        console.Line("type a line to chat, /help for the commands, /quit to leave");
    }
    // Declared last and so destroyed first, while the client and console it refers to still exist.
    Session session(client, arguments.name, console);
    return session.Run(editor.get(), std::cin);
}
