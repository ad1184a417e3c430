// Games and the fixed table of game slots. A game's players are users (UserTable.h) whose game
// refers to it; a player slot is not a user id, players are found by comparing ids.
//
// Locking: games are guarded by the lobby lock (Lobby.h); every function here expects the caller
// to hold it.
#pragma once

#include <server/Limits.h>
#include <server/Queue.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct User;

// The players a datagram is relayed to, each with the generation of the user it was relayed
// for: gathered and relayed to under one hold of the lobby lock.
struct DatagramRecipients
{
    struct Recipient
    {
        UserQueues *queues;
        std::uint64_t generation;
    };
    std::array<Recipient, MaxUsers> list{};
    int count = 0;
};

struct Game
{
    enum State
    {
        OpenToJoins,
        Readying,
        Running,
    };

    // The lowest empty player slot for the user, now a joined player; -1 for a full game or
    // one that is no longer open.
    int AddUser(User &user);
    // Takes the user with this id out of the game, back to the lobby; false if it was not a player.
    bool RemoveUser(int userId);
    bool AllReady() const;
    // Queues the text to every established player, the one who caused it included.
    void BroadcastToGame(const std::string &text);
    // Every established player except the datagram's sender.
    void AddDatagramRecipients(int senderId, DatagramRecipients &recipients);
    // Adds the amount to the target's health, tells every player, and takes the target out of
    // the game when its health has fallen to 0 or below.
    void ApplyDamage(int target, int amount);
    void Reset();
    void Init(int newCapacity, const std::string &newName, const std::string &newMapName);

    int index = 0;
    State state = OpenToJoins;
    std::vector<User *> players;
    std::vector<int> health;
    std::string name;
    std::string mapName;
    int playerCount = 0;
    int capacity = 0;
    bool active = false;

private:
    // The lowest player slot holding the user with this id, or -1.
    int FindPlayer(int userId) const;
    // Established players (in use, not in transition, in a game); the callback gets each.
    template <typename Visit> void ForEachReachablePlayer(Visit visit);
};

struct GameTable
{
    explicit GameTable(int capacity);

    // The lowest inactive slot, now holding the new game; -1 when every slot is active.
    int CreateGame(int gameCapacity, const std::string &name, const std::string &mapName);

    int capacity;
    std::vector<Game> games;
};
