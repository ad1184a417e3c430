// Keeping the roster in step with the lobby's messages.
#include "Roster.h"

namespace arena
{

// Keeps a map entry for each player added and tracks leaving by clearing present, not by erasing.
// Find therefore still yields the name of someone who is out or gone, while IsPresent answers
// false. SetHealth and KeepOnly both skip absent players, so each departure is reported once, by
// whichever sees it first; Add makes a player present again at full health.
void Roster::Add(int id, const std::string &name, const std::string &readyText)
{
    Player &player = players[id];
    player.name = name;
    player.colourName = readyText;
    player.colour = ColourOf(readyText);
    player.health = InitialHealth;
    player.present = true;
}

bool Roster::SetHealth(int id, int health)
{
    const auto found = players.find(id);
    if (found == players.end() || !found->second.present)
        return false;
    found->second.health = health;
    if (health > 0)
        return false;
    found->second.present = false;
    return true;
}

std::vector<int> Roster::KeepOnly(const std::set<int> &listed)
{
    std::vector<int> gone;
    for (auto &[id, player] : players)
        if (player.present && !listed.count(id))
        {
            player.present = false;
            gone.push_back(id);
        }
    return gone;
}

bool Roster::IsPresent(int id) const
{
    const Player *player = Find(id);
    return player && player->present;
}

const Player *Roster::Find(int id) const
{
    const auto found = players.find(id);
    return found == players.end() ? nullptr : &found->second;
}

} // namespace arena
