// Everything the lobby's threads share: the two tables and the lobby lock that guards them.
// The lock is never held while waiting on a socket.
#pragma once

#include <server/GameTable.h>
#include <server/Limits.h>
#include <server/PortPlan.h>
#include <server/UserTable.h>

#include <mutex>

struct Lobby
{
    explicit Lobby(PortPlan plan = {}) : users(MaxUsers, plan) {}

    std::mutex lock;
    UserTable users;
    GameTable games{MaxGames};
};
