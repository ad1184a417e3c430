// Games: joining, leaving, readiness, broadcasts to the players, the datagram relay and damage.
#include <server/GameTable.h>

#include <server/Limits.h>
#include <server/Log.h>
#include <server/UserTable.h>

#include <protocol/ServerMessages.h>
#include <protocol/VisibleText.h>

#include <climits>
#include <cstdint>

// Keeps games and their players linked and carries text, datagram targets and damage to them.
// CreateGame resets and fills an inactive slot, AddUser links user and game in both directions,
// and RemoveUser undoes that, freeing the slot when the last player leaves. The vectors players
// and health run in parallel, indexed by player slot, and both have capacity entries while a game
// is active.
int Game::AddUser(User &user)
{
    Log("we got here .. this is in AddUser()", playerCount, " ", capacity, "\n");
    if (playerCount >= capacity || state != OpenToJoins)
        return -1;
    Log("we got here .. this is in AddUser()\n");
    for (int slot = 0; slot < capacity; ++slot)
    {
        if (players[static_cast<std::size_t>(slot)] != nullptr)
            continue;
        Log("A user has joined the game .. this is in AddUser()\n");
        health[static_cast<std::size_t>(slot)] = InitialHealth;
        players[static_cast<std::size_t>(slot)] = &user;
        user.state = User::Joined;
        user.game = this;
        ++playerCount;
        return slot;
    }
    return -1;
}

bool Game::RemoveUser(int userId)
{
    if (!active)
        return false;
    const int slot = FindPlayer(userId);
    if (slot < 0)
        return false;
    User &user = *players[static_cast<std::size_t>(slot)];
    user.state = User::InLobby;
    user.game = nullptr;
    user.queues.SetUdpActive(false);
    user.playerInfo.reset();
    players[static_cast<std::size_t>(slot)] = nullptr;
    --playerCount;
    Log("we have dropped the user from the game\n");
    // Only a departure ends a game here, so a new game that nobody has joined yet stays active.
    if (playerCount == 0)
        active = false;
    return true;
}

// Empty player slots don't count, so a game for four with two players is ready once those two are.
bool Game::AllReady() const
{
    if (state != Readying)
        return false;
    for (const User *player : players)
        if (player != nullptr && player->state != User::Ready)
            return false;
    return true;
}

template <typename Visit> void Game::ForEachReachablePlayer(Visit visit)
{
    if (!active)
        return;
    for (User *player : players)
        if (player != nullptr && player->inUse && !player->inTransition &&
            player->state != User::InLobby)
            visit(*player);
}

void Game::BroadcastToGame(const std::string &text)
{
    ForEachReachablePlayer([&](User &player) { QueueText(player, text); });
}

// Appends to what the list already holds and doesn't clear it first; the check on count keeps the
// writes inside the fixed array.
void Game::AddDatagramRecipients(int senderId, DatagramRecipients &recipients)
{
    ForEachReachablePlayer(
        [&](User &player)
        {
            if (player.id != senderId && recipients.count < MaxUsers)
                recipients.list[static_cast<std::size_t>(recipients.count++)] = {&player.queues,
                                                                                 player.generation};
        });
}

void Game::ApplyDamage(int target, int amount)
{
    Log("User ", target, " recieved ", amount, " points of damage\n");
    if (!active)
        return;
    const int slot = FindPlayer(target);
    if (slot < 0)
        return;
    const User &player = *players[static_cast<std::size_t>(slot)];
    if (!player.inUse || player.inTransition)
        return;
    // Healing has no upper limit; saturate rather than overflow after very many reports.
    int &points = health[static_cast<std::size_t>(slot)];
    // Added in 64 bits because the sum may not fit an int: INT_MAX plus 10 is held at INT_MAX. A
    // negative amount lowers the health, so 30 and -40 give -10.
    const std::int64_t sum = static_cast<std::int64_t>(points) + amount;
    points = static_cast<int>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
    // Sent before the removal, while the target is still a player, so that it too hears of its
    // final health.
    BroadcastToGame(protocol::DamageMessage(target, points));
    if (points <= 0)
        RemoveUser(target);
}

// Forgets the players without touching the users themselves, so it is meant for a game nobody is
// in: a user still linked would keep pointing here.
void Game::Reset()
{
    name.clear();
    players.clear();
    health.clear();
    state = OpenToJoins;
    capacity = 0;
    playerCount = 0;
    active = false;
}

void Game::Init(int newCapacity, const std::string &newName, const std::string &newMapName)
{
    Log("just initialized a new game with name: ", protocol::VisibleText(newName), "\n");
    mapName = newMapName;
    name = newName;
    playerCount = 0;
    capacity = newCapacity;
    // Sized to the capacity up front, since the slot loops index up to capacity without looking at
    // the vector's size.
    players.assign(static_cast<std::size_t>(newCapacity), nullptr);
    health.assign(static_cast<std::size_t>(newCapacity), 0);
    active = true;
}

int Game::FindPlayer(int userId) const
{
    for (int slot = 0; slot < capacity; ++slot)
    {
        const User *player = players[static_cast<std::size_t>(slot)];
        if (player != nullptr && player->id == userId)
            return slot;
    }
    return -1;
}

// Users point at their Game inside this vector, so it must keep its size while any user is in a
// game.
GameTable::GameTable(int capacity) : capacity(capacity), games(static_cast<std::size_t>(capacity))
{
    for (int slot = 0; slot < capacity; ++slot)
    {
        games[static_cast<std::size_t>(slot)].index = slot;
        games[static_cast<std::size_t>(slot)].active = false;
    }
}

int GameTable::CreateGame(int gameCapacity, const std::string &name, const std::string &mapName)
{
    for (int slot = 0; slot < capacity; ++slot)
    {
        Game &game = games[static_cast<std::size_t>(slot)];
        if (game.active)
            continue;
        // Init doesn't set the state, so without this a reused slot could keep Readying or Running
        // from its last game, and AddUser would turn everyone away.
        game.Reset();
        game.Init(gameCapacity, name, mapName);
        return slot;
    }
    return -1;
}
