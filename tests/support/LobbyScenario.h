// The lobby steps that bring users into a running game, through the client library. Every wait
// has a time-out. Each step returns what went wrong, or "" when it went as the server promises,
// so that a test can assert on it and the load tool can report it.
#pragma once

#include <client/LobbyClient.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr int ScenarioReplyMs = 5000; // anything the server is expected to send

using Users = std::vector<std::unique_ptr<lobby::LobbyClient>>;

// Users named prefix + 0, 1, ... through the whole handshake, added to users.
std::string ConnectUsers(int count, const std::string &prefix, const lobby::ClientOptions &options,
                         Users &users);

// The first player creates a game of the players' number (at least 2) that lands in gameSlot,
// the others join it, everyone opens its datagram socket and is ready, and every player is told
// of the start and of every player in turn. Nothing else may arrive for them meanwhile.
std::string StartGame(const std::vector<lobby::LobbyClient *> &players, int gameSlot = 0);
std::string StartGame(const Users &users);

// Reads events until one passes the test; false on a time-out or a lost connection.
bool AwaitEvent(lobby::LobbyClient &user, const std::function<bool(const lobby::Event &)> &test,
                int timeoutMs = ScenarioReplyMs);
