// The one sockets layer: the few IPv4 operations the server, the client library, the tests and
// the benchmarks use, over POSIX sockets (NetPosix.cpp) or WinSock 2.2 (NetWin32.cpp). Every
// platform trap is handled here once; everything above this file is platform-free.
//
// Blocking calls (Accept without a time-out, Receive, ReceiveFrom) return as soon as another
// thread calls Shutdown on the same socket: that is how a dropped user's threads are woken. A
// socket stays valid until Close, which must come only when no thread can still use it.
#pragma once

#include <cstdint>
#include <string>

namespace net
{
// The system's descriptor of one socket, owned by nobody; Socket.h holds the owners.
#ifdef _WIN32
using RawSocket = std::uintptr_t; // SOCKET
#else
using RawSocket = int;
#endif
constexpr RawSocket NoSocket = static_cast<RawSocket>(-1);

// An IPv4 address and port, both in host byte order. A host of 0 is every local interface.
struct Address
{
    std::uint32_t host = 0;
    std::uint16_t port = 0;
};

inline bool operator==(const Address &a, const Address &b)
{
    return a.host == b.host && a.port == b.port;
}

// Every local interface, on this port.
inline Address AnyInterface(int port)
{
    Address any;
    any.port = static_cast<std::uint16_t>(port);
    return any;
}

enum class StartResult
{
    Started,
    Unavailable,  // the platform's sockets would not start
    WrongVersion, // they started, but not as version 2.2 (and have been cleaned up again)
};

// Brings the platform's sockets up, once per process: later calls give the first call's result.
// On POSIX it always succeeds.
StartResult Start();
// Takes them down again; only for a process that gives up after starting them.
void Cleanup();

// A dotted address or a host name ("" is every local interface) with the port; false with
// error set when it does not resolve. The lobby speaks IPv4 only.
bool Resolve(const std::string &host, int port, Address &address, std::string &error);
// The address in dotted form, without the port.
std::string HostText(const Address &address);

// New sockets, or NoSocket. A UDP socket never fails a receive because an earlier datagram sent
// from it met a closed port.
RawSocket OpenTcp();
RawSocket OpenUdp();

// Lets a listening socket be bound again at once after its port's last user, while old
// connections on the port still linger (exclusive use of the port on Windows).
void AllowRebind(RawSocket socket);
bool Bind(RawSocket socket, const Address &local);
bool Listen(RawSocket socket, int backlog);
// The local port the socket is bound to; -1 when it cannot be told.
int LocalPort(RawSocket socket);

// Waits for one connection, at most timeoutMs milliseconds (no limit when negative).
// Returns the new connection and its peer; NoSocket on failure, time-out or shutdown.
RawSocket Accept(RawSocket listener, Address *peer, int timeoutMs);
// Connects within timeoutMs (the socket is blocking again afterwards); false with error set.
bool Connect(RawSocket socket, const Address &server, int timeoutMs, std::string &error);

// 0 keeps the system's size. The receive buffer is what limits the window a peer may fill.
bool SetReceiveBuffer(RawSocket socket, int bytes);
// A send that cannot go on for this long fails: a peer that stops reading must not hold a
// sender for ever.
bool SetSendTimeout(RawSocket socket, int timeoutMs);

// True once the socket has something to read within timeoutMs (no limit when negative), or a
// failure or close that the next receive reports.
bool WaitReadable(RawSocket socket, int timeoutMs);
// Bytes received (> 0), 0 when the peer closed or the socket was shut down, < 0 on failure.
int Receive(RawSocket socket, void *buffer, int length);
// Sends every byte unless the connection fails (never a signal); true when all went out.
bool Send(RawSocket socket, const void *data, int length);

// Receives one datagram into buffer. Returns its length, or one that is larger than length when
// the datagram did not fit (it is dropped: nothing of it is to be used), or < 0 on failure. 0
// also comes back once the socket has been shut down.
int ReceiveFrom(RawSocket socket, void *buffer, int length, Address *from);
bool SendTo(RawSocket socket, const void *data, int length, const Address &to);

// Ends both directions and wakes every thread blocked on the socket, on every system.
void Shutdown(RawSocket socket);
void Close(RawSocket socket);

// The error code left by the calling thread's last socket call; after a Receive or ReceiveFrom
// that did not fail it is 0.
int LastError();
// what, then the system's words for the last error.
std::string SystemError(const std::string &what);
} // namespace net
