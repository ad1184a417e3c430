// The client's sockets layer over WinSock 2.2.
#ifdef _WIN32

#include "client/Socket.h"
#include "client/SocketSystem.h"

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>

#include <mswsock.h>
#include <windows.h>
#include <ws2tcpip.h>

namespace lobby
{
namespace
{

// SOCKET is an unsigned integer as wide as a pointer, so the conversion loses nothing in either
// direction and INVALID_SOCKET matches NoSocket.
SOCKET Raw(SocketHandle handle)
{
    return static_cast<SOCKET>(handle);
}

// Handles dotted text and host names alike through getaddrinfo, and an empty host as every
// interface. WinSock must already be running, which is why Socket.cpp calls StartSockets before
// anything else.
bool ResolveIpv4(const std::string &host, int port, sockaddr_in &address, std::string &error)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    if (host.empty())
    {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        error = os::SystemError("cannot resolve " + host);
        return false;
    }
    // The hint limits the results to IPv4, so the cast holds. The first address is copied out
    // before the list is released; the port set above stays.
    address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Waits for the socket to become readable (or, with forWriting, writable or failed).
int SelectFor(SOCKET socket, bool forWriting, int timeoutMs)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    // WinSock reports a failed non-blocking connect in the exception set, not in the write set.
    // Without this set a refused connection would look like a time-out.
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // WinSock ignores the first argument. The result is 0 on time-out, positive when either set
    // has the socket, and negative when select itself fails.
    return select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &limit);
}

} // namespace

namespace os
{

// WinSock needs starting once per process; it stays up until the process ends.
bool StartSockets(std::string &error)
{
    // A static local is initialised once, even when several threads arrive together. Later calls
    // return the stored outcome, so a failed start is not tried again.
    static const bool started = []
    {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
    {
        error = SystemError("WinSock 2.2");
    }
    return started;
}

bool Resolve(const Endpoint &endpoint, Ipv4Address &address, std::string &error)
{
    sockaddr_in resolved;
    if (!ResolveIpv4(endpoint.host, endpoint.port, resolved, error))
    {
        return false;
    }
    // Address and port are passed on in network byte order, the form ConnectWithin puts straight
    // into its sockaddr_in.
    address = {resolved.sin_addr.s_addr, resolved.sin_port};
    return true;
}

SocketHandle OpenSocket(SocketKind kind)
{
    const SOCKET raw = kind == SocketKind::Stream ? ::socket(AF_INET, SOCK_STREAM, 0)
                                                  : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // INVALID_SOCKET becomes NoSocket through the cast, so the caller's IsOpen() check catches a
    // refusal.
    return static_cast<SocketHandle>(raw);
}

// Gives the error number, not a text. WinSock keeps the last error per thread, so this must run on
// the thread whose call failed and before another WinSock call replaces the value.
std::string SystemError(const std::string &what)
{
    return what + ": WinSock error " + std::to_string(WSAGetLastError());
}

bool SetReceiveBuffer(SocketHandle socket, int bytes, std::string &error)
{
    // Zero or less keeps the system's buffer size and counts as success.
    if (bytes > 0 && setsockopt(Raw(socket), SOL_SOCKET, SO_RCVBUF,
                                reinterpret_cast<const char *>(&bytes), sizeof bytes) != 0)
    {
        error = SystemError("receive buffer");
        return false;
    }
    return true;
}

void SetSendTimeout(SocketHandle socket, int timeoutMs)
{
    // WinSock takes this option as a DWORD of milliseconds, where POSIX takes a timeval.
    const DWORD limit = static_cast<DWORD>(timeoutMs);
    setsockopt(Raw(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&limit),
               sizeof limit);
}

bool BindTo(SocketHandle socket, const std::string &localHost, std::string &error)
{
    // Port 0 leaves the choice of a free port to the system.
    sockaddr_in local;
    if (!ResolveIpv4(localHost, 0, local, error))
    {
        return false;
    }
    if (bind(Raw(socket), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
    {
        error = SystemError("bind to " + localHost);
        return false;
    }
    return true;
}

// Same contract as the POSIX version: wait in non-blocking mode, return to blocking on success,
// and leave the socket for ConnectTcp to close on failure.
bool ConnectWithin(SocketHandle socket, const Ipv4Address &server, int timeoutMs,
                   std::string &error)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = server.port;
    address.sin_addr.s_addr = server.address;
    const SOCKET raw = Raw(socket);
    u_long nonBlocking = 1;
    ioctlsocket(raw, FIONBIO, &nonBlocking);
    int result = connect(raw, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // WSAEWOULDBLOCK is how WinSock says that a non-blocking connect has started; any other error
    // goes directly to the report below.
    if (result != 0 && WSAGetLastError() == WSAEWOULDBLOCK)
    {
        if (SelectFor(raw, true, timeoutMs) <= 0)
        {
            error = "connect timed out";
            return false;
        }
        // SelectFor returns a positive count for a connected socket and for a failed one alike, so
        // SO_ERROR has to tell them apart. Storing its value as the last error lets SystemError
        // report the real cause.
        int pending = 0;
        int length = sizeof pending;
        getsockopt(raw, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&pending), &length);
        WSASetLastError(pending);
        result = pending == 0 ? 0 : -1;
    }
    if (result != 0)
    {
        error = SystemError("connect");
        return false;
    }
    // Blocking mode must be back before the first SendAll, which treats a send that would block as
    // a lost connection.
    nonBlocking = 0;
    ioctlsocket(raw, FIONBIO, &nonBlocking);
    return true;
}

// Windows fails the next receive with WSAECONNRESET when a datagram sent from this socket met
// a closed port; for a game datagram path that is no reason to stop.
void PrepareDatagramSocket(SocketHandle socket)
{
    // FALSE switches the report off. With it on, ReceiveFrom would return Closed although the
    // socket could still receive.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(Raw(socket), SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
             nullptr);
}

} // namespace os

// Useful once BindTo or a connect has given the socket its port; returns -1 if the query fails.
int Socket::LocalPort() const
{
    sockaddr_in local = {};
    int length = sizeof local;
    if (getsockname(Raw(handle_), reinterpret_cast<sockaddr *>(&local), &length) != 0)
    {
        return -1;
    }
    return ntohs(local.sin_port);
}

// Repeats until every byte is accepted, dropping from the view what each send took. Windows raises
// no signal for a vanished peer, so no flag is needed. After false, part of the data may already
// have been sent.
bool Socket::SendAll(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const int sent = send(Raw(handle_), bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent <= 0)
        {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

IoResult Socket::Receive(char *buffer, std::size_t size, int timeoutMs)
{
    if (!IsOpen())
    {
        return {IoStatus::Closed, 0};
    }
    // Only 0 is a time-out. A negative result from select goes on to recv, whose own error then
    // becomes Closed.
    if (SelectFor(Raw(handle_), false, timeoutMs) == 0)
    {
        return {IoStatus::Timeout, 0};
    }
    const int received = recv(Raw(handle_), buffer, static_cast<int>(size), 0);
    if (received <= 0)
    {
        // An orderly close (0) and an error (negative) are reported alike.
        return {IoStatus::Closed, 0};
    }
    return {IoStatus::Ok, static_cast<std::size_t>(received)};
}

bool Socket::SendTo(std::string_view bytes, const Endpoint &to)
{
    sockaddr_in address;
    std::string error;
    // The target is resolved again for each datagram, so a dotted address is the cheaper choice
    // for to.host. The error text is dropped because the caller gets only true or false.
    if (!ResolveIpv4(to.host, to.port, address, error))
    {
        return false;
    }
    const int sent = sendto(Raw(handle_), bytes.data(), static_cast<int>(bytes.size()), 0,
                            reinterpret_cast<const sockaddr *>(&address), sizeof address);
    return sent == static_cast<int>(bytes.size());
}

IoResult Socket::ReceiveFrom(char *buffer, std::size_t size, int timeoutMs, Endpoint *from)
{
    if (!IsOpen())
    {
        return {IoStatus::Closed, 0};
    }
    if (SelectFor(Raw(handle_), false, timeoutMs) == 0)
    {
        return {IoStatus::Timeout, 0};
    }
    sockaddr_in source = {};
    int length = sizeof source;
    int received = recvfrom(Raw(handle_), buffer, static_cast<int>(size), 0,
                            reinterpret_cast<sockaddr *>(&source), &length);
    // A datagram longer than the buffer is reported as an error, after filling the buffer.
    if (received < 0 && WSAGetLastError() == WSAEMSGSIZE)
    {
        // Makes the cut datagram look as it does on POSIX: 100 bytes arriving for a 65-byte buffer
        // give Ok with 65.
        received = static_cast<int>(size);
    }
    // An empty datagram has length 0 and is passed on as Ok; only a negative length means failure.
    if (received < 0)
    {
        return {IoStatus::Closed, 0};
    }
    if (from != nullptr)
    {
        *from = {inet_ntoa(source.sin_addr), ntohs(source.sin_port)};
    }
    return {IoStatus::Ok, static_cast<std::size_t>(received)};
}

// Ends traffic but keeps the handle, so another thread still using it does not meet a number that
// Windows has given to a new socket.
void Socket::Shutdown()
{
    if (IsOpen())
    {
        shutdown(Raw(handle_), SD_BOTH);
    }
}

// Can be called repeatedly: the handle is cleared after the first close, so the destructor or a
// move assignment finds nothing left to release.
void Socket::Close()
{
    if (IsOpen())
    {
        closesocket(Raw(handle_));
        handle_ = NoSocket;
    }
}

} // namespace lobby

#endif
