// The players of the running game as the lobby tells them: who they are (PLAYER_INFO), their
// health (DAMAGE) and whether they are still in the game. Datagrams count only from players
// still in it.
#pragma once

#include "Palette.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace arena
{

constexpr int InitialHealth = 100;

struct Player
{
    std::string name;
    std::string colourName;
    Colour colour;
    int health = InitialHealth;
    bool present = true; // false once out at 0 health or gone from the game
};

class Roster
{
public:
    void Add(int id, const std::string &name, const std::string &readyText);
    // The new health of a player; true when it took the player out (0 or less).
    bool SetHealth(int id, int health);
    // Marks as gone every present player that the game's user list no longer holds, and
    // returns their ids.
    std::vector<int> KeepOnly(const std::set<int> &listed);

    bool IsPresent(int id) const;
    const Player *Find(int id) const;
    const std::map<int, Player> &Players() const { return players; }

private:
    std::map<int, Player> players;
};

} // namespace arena
