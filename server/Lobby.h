// Everything the lobby's threads share: the two tables and the lobby lock that guards them.
// The lock is never held while waiting on a socket.
#pragma once

#include <server/GameTable.h>
#include <server/Limits.h>
#include <server/UserTable.h>

#include <mutex>

struct Lobby
{
    std::mutex lock;
    UserTable users{MaxUsers};
    GameTable games{MaxGames};
};
