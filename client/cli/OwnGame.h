// What the client knows of the game its user is in. The server tells a player little: the game's
// number and capacity when it joins, the players when it asks or when the game starts, and every
// new health. Everything here is as far as the client has seen.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace lobby::cli
{

struct Player
{
    std::string name;
    std::optional<std::string> readyText; // set once the player is ready
    int health = 100;
};

struct OwnGame
{
    int slot = -1; // -1 in the lobby
    std::string name;
    std::string map; // known when created here, or once started
    int capacity = 0;
    bool started = false;
    std::map<int, Player> players; // by user id

    bool InGame() const { return slot >= 0; }
    // "game 0 (duel)"
    std::string Label() const;
    // "lobby> " or "duel (2/2, started)> ", with the game's name made visible.
    std::string Prompt() const;
};

// The health after a DAMAGE message, which carries only its low 8 bits: the one value with those
// bits that a single report (-128 to 127 points) can reach from the health before.
int HealthAfter(int before, int lowBits);

} // namespace lobby::cli
