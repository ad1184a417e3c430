// The operating-system half of the client's sockets layer: the few calls Socket.cpp builds on,
// implemented once over POSIX sockets (SocketPosix.cpp) and once over WinSock (SocketWin32.cpp).
// Internal to client/.
#pragma once

#include "client/Socket.h"

#include <cstdint>
#include <string>

namespace lobby
{
namespace os
{

// An IPv4 address and port, both in network byte order, as a resolver hands them out.
struct Ipv4Address
{
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

enum class SocketKind
{
    Stream,
    Datagram,
};

// Readies the socket API for this process (once); false with error set if it cannot start.
bool StartSockets(std::string &error);
// Accepts dotted addresses and host names; the lobby speaks IPv4 only.
bool Resolve(const Endpoint &endpoint, Ipv4Address &address, std::string &error);
// NoSocket when the system refuses; SystemError then says why.
SocketHandle OpenSocket(SocketKind kind);
std::string SystemError(const std::string &what);

bool SetReceiveBuffer(SocketHandle socket, int bytes, std::string &error);
// A peer that stops reading must not hold a sender for ever.
void SetSendTimeout(SocketHandle socket, int timeoutMs);
bool BindTo(SocketHandle socket, const std::string &localHost, std::string &error);
// A connect that cannot hang: non-blocking while it waits, blocking again once it is done.
bool ConnectWithin(SocketHandle socket, const Ipv4Address &server, int timeoutMs,
                   std::string &error);
// Whatever a freshly bound datagram socket needs before it carries game traffic.
void PrepareDatagramSocket(SocketHandle socket);

} // namespace os
} // namespace lobby
