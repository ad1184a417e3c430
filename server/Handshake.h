// How a client becomes a user: the accept loop on the setup port, the establish message, and the
// move to the user's own port.
#pragma once

#include <net/Socket.h>
#include <server/Lobby.h>

#include <cstdint>

// The accept thread: serves one client of the setup port at a time, until accepting fails.
void connection_detect(Lobby &lobby, net::SharedSocket setupSocket);

// The rest of one user's handshake: tells the client its own port, accepts its connection there
// and starts the threads that serve it.
void user_reconnect(Lobby &lobby, int slot, std::uint64_t generation);
