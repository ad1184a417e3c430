// The arena's command line.
#pragma once

#include <string>

namespace arena
{

struct Options
{
    std::string host = "127.0.0.1"; // the lobby server
    std::string name;               // the user name in the lobby
    // Either create a game...
    bool create = false;
    std::string gameName, mapName;
    int players = 0;
    // ... or join one by its slot.
    int joinSlot = -1;
    std::string colour; // the READY text; "" picks the colour of the user id
    bool bot = false;   // a simple AI drives, drawn offscreen
    int frames = 0;     // stop this many pictures after the start; 0: run until told to quit
    std::string out;    // the bot's last picture (PNG)
    int width = 640, height = 480;
    int damage = 10;      // points a hit takes off its target
    int waitSeconds = 60; // for the game to start
    std::string assets;   // the folder with the font and the sprite
};

// Fills options from argv. Returns -1 when the game should run, otherwise the exit status
// (0 after --help, 2 after a usage error, both already explained on the console).
int ParseOptions(int argc, char **argv, Options &options);

} // namespace arena
