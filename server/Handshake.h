// How a client becomes a user: the accept loop on the setup port, the establish message, and the
// move to the user's own port. Also the reader of the TCP framing used on every connection.
#pragma once

#include <server/Lobby.h>
#include <server/SocketHandle.h>

#include <cstdint>
#include <optional>
#include <string>

// One message, without its terminating zero; none when the connection closed or failed, the
// message grew past MaxMessageLength, or (with timeoutMs >= 0) it was not complete in time.
std::optional<std::string> read_message(const SocketHandle &socket, int timeoutMs = -1);

// The accept thread: serves one client of the setup port at a time, until accepting fails.
void connection_detect(Lobby &lobby, SharedSocket setupSocket);

// The rest of one user's handshake: tells the client its own port, accepts its connection there
// and starts the threads that serve it.
void user_reconnect(Lobby &lobby, int slot, std::uint64_t generation);
