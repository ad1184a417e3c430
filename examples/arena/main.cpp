// arena: a small multiplayer game on the engine and the lobby server, played in a window or,
// with --bot, by a simple AI drawing offscreen.
#include "Bot.h"
#include "Options.h"
#include "Window.h"

#include <Engine/Engine.h>

#include <cstdio>

namespace
{

// The engine's loaders report through the message box; a console program prints instead.
void PrintMessage(const char *text, const char *caption)
{
    std::fprintf(stderr, "arena: %s: %s\n", caption, text);
}

} // namespace

int main(int argc, char **argv)
{
    arena::Options options;
    options.assets = ARENA_ASSETS;
    if (const int status = arena::ParseOptions(argc, argv, options); status >= 0)
        return status;
    SetMessageBoxHandler(PrintMessage);
    return options.bot ? arena::RunBot(options) : arena::RunWindow(options);
}
