// The message loop of a connected user and the handlers of the messages it sends.
#pragma once

#include <net/Socket.h>
#include <server/Lobby.h>

#include <cstdint>
#include <string>

// Reads the user's own connection until it fails or the user is dropped, then drops the user.
void user_run(Lobby &lobby, int slot, std::uint64_t generation, net::SharedSocket connection);

// Starts the game if it is waiting for its players and every one of them is ready: checked
// whenever a player becomes ready or leaves, so that their order does not decide. The caller
// holds the lobby lock.
void StartIfAllReady(Lobby &lobby, Game &game);
// Drops the user of this generation, then checks the game it was in. The caller holds the lobby
// lock.
void DropUser(Lobby &lobby, int slot, std::uint64_t generation);

// Logs and handles one message from the established user in this slot. The caller holds the
// lobby lock.
void HandleMessage(Lobby &lobby, int slot, const std::string &message);
