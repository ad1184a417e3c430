// Parsing and checking the arena's command line.
#include "Options.h"

#include "ArgumentValues.h"
#include "Palette.h"

#include <protocol/Limits.h>

#include <cstdio>
#include <cstring>

namespace arena
{

namespace
{

const char Usage[] =
    "Usage: arena [--host ADDR] --name NAME (--create GAME MAP PLAYERS | --join N)\n"
    "             [--colour COLOUR] [--damage POINTS] [--wait SECONDS] [--frames N]\n"
    "             [--size WxH] [--assets DIR] [--bot --frames N --out FILE.png]\n"
    "A small multiplayer arena for 2 to 10 players through the lobby server: each player\n"
    "drives a vehicle and fires at the others; the server's health decides who is out.\n"
    "\n"
    "  --host ADDR              the lobby server (default 127.0.0.1)\n"
    "  --name NAME              your user name in the lobby\n"
    "  --create GAME MAP PLAYERS  create a game for PLAYERS (2-10) players\n"
    "  --join N                 join the game in slot N (0-9)\n"
    "  --colour COLOUR          your vehicle's colour, one of\n"
    "                           %s\n"
    "                           (default: the colour of your user id)\n"
    "  --damage POINTS          points each of your hits takes off (1-100, default 10)\n"
    "  --wait SECONDS           give up when no game starts within this time (default 60)\n"
    "  --frames N               leave the game N pictures after its start\n"
    "  --size WxH               picture size in pixels (default 640x480; bot 320x240)\n"
    "  --assets DIR             the folder holding the arena's generated assets\n"
    "  --bot                    a simple AI plays, drawn offscreen at a fixed time step;\n"
    "                           it writes its last picture to the PNG given with --out\n"
    "  --help                   show this text\n"
    "\n"
    "Everyone readies as soon as the game holds all its players; the game starts when\n"
    "all are ready. Keys in the window: arrows or W A S D drive, space fires, Q or Esc\n"
    "leaves.\n";

constexpr int BotWidth = 320, BotHeight = 240;

int UsageError(const std::string &message)
{
    std::fprintf(stderr, "arena: %s\nTry 'arena --help'.\n", message.c_str());
    return 2;
}

// The server makes no game of a longer name, and a line feed would end the name early.
bool IsGameName(const std::string &name)
{
    return !name.empty() && name.size() <= protocol::MaxGameNameLength &&
           name.find('\n') == std::string::npos;
}

// Takes the value after argument i, if there is one.
const char *Value(int argc, char **argv, int &i)
{
    return i + 1 < argc ? argv[++i] : nullptr;
}

} // namespace

int ParseOptions(int argc, char **argv, Options &options)
{
    bool sizeGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::printf(Usage, ColourNames().c_str());
            return 0;
        }
        if (arg == "--bot")
        {
            options.bot = true;
            continue;
        }
        if (arg == "--create")
        {
            if (i + 3 >= argc)
                return UsageError("--create needs GAME MAP PLAYERS");
            options.create = true;
            options.gameName = argv[++i];
            options.mapName = argv[++i];
            if (!IsGameName(options.gameName) || !IsGameName(options.mapName))
                return UsageError("--create needs a GAME and a MAP name of 1 to 19 characters, "
                                  "without line feeds");
            if (!ParseInt(argv[++i], 2, 10, options.players))
                return UsageError("--create needs 2 to 10 PLAYERS");
            continue;
        }
        const char *value = Value(argc, argv, i);
        if (!value)
            return UsageError(arg.rfind("--", 0) == 0 ? arg + " needs a value"
                                                      : "unknown argument " + arg);
        if (arg == "--host")
            options.host = value;
        else if (arg == "--name")
            options.name = value;
        else if (arg == "--colour")
            options.colour = value;
        else if (arg == "--out")
            options.out = value;
        else if (arg == "--assets")
            options.assets = value;
        else if (arg == "--join")
        {
            if (!ParseInt(value, 0, 9, options.joinSlot))
                return UsageError("--join needs a game slot from 0 to 9");
        }
        else if (arg == "--frames")
        {
            if (!ParseInt(value, 1, 1 << 30, options.frames))
                return UsageError("--frames needs a whole number from 1 up");
        }
        else if (arg == "--damage")
        {
            if (!ParseInt(value, 1, 100, options.damage))
                return UsageError("--damage needs points from 1 to 100");
        }
        else if (arg == "--wait")
        {
            if (!ParseInt(value, 1, 3600, options.waitSeconds))
                return UsageError("--wait needs seconds from 1 to 3600");
        }
        else if (arg == "--size")
        {
            if (!ParseSize(value, options.width, options.height))
                return UsageError("--size needs WxH, each from 1 to 8192");
            sizeGiven = true;
        }
        else
            return UsageError("unknown argument " + arg);
    }
    if (options.name.empty())
        return UsageError("--name NAME is needed");
    if (options.create == (options.joinSlot >= 0))
        return UsageError("give either --create GAME MAP PLAYERS or --join N");
    if (!options.colour.empty() && !IsColourName(options.colour))
        return UsageError("--colour needs one of: " + ColourNames());
    if (options.bot)
    {
        if (options.out.empty() || options.frames == 0)
            return UsageError("--bot needs --frames N and --out FILE.png");
        if (!sizeGiven)
        {
            options.width = BotWidth;
            options.height = BotHeight;
        }
    }
    else if (!options.out.empty())
        return UsageError("--out only goes with --bot");
    return -1;
}

} // namespace arena
