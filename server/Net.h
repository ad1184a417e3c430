// The sockets layer: the few IPv4 operations the server uses, over POSIX sockets (NetPosix.cpp)
// or WinSock 2.2 (NetWin32.cpp). Everything above this file is platform-free.
//
// Blocking calls (Accept, Receive, ReceiveFrom) return as soon as another thread calls Shutdown
// on the same socket; that is how a dropped user's threads are woken. A socket stays valid until
// Close, which must come only when no thread can still use it.
#pragma once

#include <cstdint>

namespace Net
{
#ifdef _WIN32
using Socket = std::uintptr_t; // SOCKET
#else
using Socket = int;
#endif
constexpr Socket InvalidSocket = static_cast<Socket>(-1);

// An IPv4 address and port, both in host byte order.
struct Address
{
    std::uint32_t host = 0;
    std::uint16_t port = 0;
};

enum class StartResult
{
    Started,
    Unavailable,  // the platform's sockets would not start
    WrongVersion, // they started, but not as version 2.2 (and have been cleaned up again)
};

// Brings the platform's sockets up; on POSIX this always succeeds.
StartResult Start();
void Cleanup();

// New sockets, or InvalidSocket.
Socket OpenTcp();
Socket OpenUdp();

// Lets a listening socket be bound again at once after its port's last user, while old
// connections on the port still linger (exclusive use of the port on Windows).
void AllowRebind(Socket socket);
// Binds to the port on every local interface.
bool Bind(Socket socket, int port);
bool Listen(Socket socket, int backlog);

// Waits for one connection, at most timeoutMs milliseconds (no limit when negative).
// Returns the new connection, which has no receive time-out, and its peer; InvalidSocket on
// failure, time-out or shutdown.
Socket Accept(Socket listener, Address *peer, int timeoutMs);

// Limits how long each Receive on the socket waits (0: no limit).
bool SetReceiveTimeout(Socket socket, int timeoutMs);
// Bytes received (> 0), 0 when the peer closed, < 0 on failure or time-out.
int Receive(Socket socket, void *buffer, int length);
// Sends every byte unless the connection fails; true when all went out.
bool Send(Socket socket, const void *data, int length);

// Receives one datagram into buffer. Returns its full length, which is larger than length when
// the datagram did not fit (the rest of it is lost), or < 0 on failure. 0 also comes back once
// the socket has been shut down. A report about an earlier datagram sent from the socket (an
// unreachable port) is not a failure of the receive.
int ReceiveFrom(Socket socket, void *buffer, int length, Address *from);
bool SendTo(Socket socket, const void *data, int length, const Address &to);

// Ends both directions and wakes every thread blocked on the socket.
void Shutdown(Socket socket);
void Close(Socket socket);

// The error code left by the calling thread's last socket call; after a Receive or ReceiveFrom
// that did not fail it is 0.
int LastError();
} // namespace Net
