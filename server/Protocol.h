// The message loop of a connected user and the handlers of the messages it sends.
#pragma once

#include <net/Socket.h>
#include <server/Lobby.h>

#include <cstdint>
#include <string>

// Reads the user's own connection until it fails or the user is dropped, then drops the user.
void user_run(Lobby &lobby, int slot, std::uint64_t generation, net::SharedSocket connection);

// Logs and handles one message from the established user in this slot. The caller holds the
// lobby lock.
void HandleMessage(Lobby &lobby, int slot, const std::string &message);
