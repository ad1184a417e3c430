// The client's sockets layer over WinSock 2.2.
#ifdef _WIN32

#include "client/Socket.h"

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>

#include <mswsock.h>
#include <windows.h>
#include <ws2tcpip.h>

namespace lobby
{
namespace
{

SOCKET Raw(SocketHandle handle)
{
    return static_cast<SOCKET>(handle);
}

// WinSock needs starting once per process; it stays up until the process ends.
bool StartWinSock()
{
    static const bool started = []
    {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

std::string SystemError(const std::string &what)
{
    return what + ": WinSock error " + std::to_string(WSAGetLastError());
}

// Accepts dotted addresses and host names; the lobby speaks IPv4 only.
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
        error = SystemError("cannot resolve " + host);
        return false;
    }
    address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool SetReceiveBuffer(SOCKET socket, int bytes, std::string &error)
{
    if (bytes > 0 && setsockopt(socket, SOL_SOCKET, SO_RCVBUF,
                                reinterpret_cast<const char *>(&bytes), sizeof bytes) != 0)
    {
        error = SystemError("receive buffer");
        return false;
    }
    return true;
}

// A peer that stops reading must not hold a sender for ever.
void SetSendTimeout(SOCKET socket, int timeoutMs)
{
    const DWORD limit = static_cast<DWORD>(timeoutMs);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&limit),
               sizeof limit);
}

bool BindTo(SOCKET socket, const std::string &localHost, std::string &error)
{
    sockaddr_in local;
    if (!ResolveIpv4(localHost, 0, local, error))
    {
        return false;
    }
    if (bind(socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
    {
        error = SystemError("bind to " + localHost);
        return false;
    }
    return true;
}

// Waits for the socket to become readable (or, with forWriting, writable or failed).
int SelectFor(SOCKET socket, bool forWriting, int timeoutMs)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &limit);
}

// A connect that cannot hang: non-blocking while it waits, blocking again once it is done.
bool ConnectWithin(SOCKET socket, const sockaddr_in &server, int timeoutMs, std::string &error)
{
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    int result = connect(socket, reinterpret_cast<const sockaddr *>(&server), sizeof server);
    if (result != 0 && WSAGetLastError() == WSAEWOULDBLOCK)
    {
        if (SelectFor(socket, true, timeoutMs) <= 0)
        {
            error = "connect timed out";
            return false;
        }
        int pending = 0;
        int length = sizeof pending;
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&pending), &length);
        WSASetLastError(pending);
        result = pending == 0 ? 0 : -1;
    }
    if (result != 0)
    {
        error = SystemError("connect");
        return false;
    }
    nonBlocking = 0;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    return true;
}

// Windows fails the next receive with WSAECONNRESET when a datagram sent from this socket met
// a closed port; for a game datagram path that is no reason to stop.
void IgnorePortUnreachable(SOCKET socket)
{
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
             nullptr);
}

} // namespace

Socket Socket::ConnectTcp(const Endpoint &server, const std::string &localHost, int timeoutMs,
                          int receiveBufferBytes, std::string &error)
{
    sockaddr_in address;
    if (!StartWinSock())
    {
        error = SystemError("WinSock 2.2");
        return Socket();
    }
    if (!ResolveIpv4(server.host, server.port, address, error))
    {
        return Socket();
    }
    Socket socket(static_cast<SocketHandle>(::socket(AF_INET, SOCK_STREAM, 0)));
    if (!socket.IsOpen())
    {
        error = SystemError("socket");
        return socket;
    }
    const SOCKET raw = Raw(socket.handle_);
    if (!SetReceiveBuffer(raw, receiveBufferBytes, error) ||
        (!localHost.empty() && !BindTo(raw, localHost, error)) ||
        !ConnectWithin(raw, address, timeoutMs, error))
    {
        socket.Close();
        return socket;
    }
    SetSendTimeout(raw, timeoutMs);
    return socket;
}

Socket Socket::BindUdp(const std::string &localHost, int receiveBufferBytes, std::string &error)
{
    if (!StartWinSock())
    {
        error = SystemError("WinSock 2.2");
        return Socket();
    }
    Socket socket(static_cast<SocketHandle>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
    if (!socket.IsOpen())
    {
        error = SystemError("socket");
        return socket;
    }
    if (!SetReceiveBuffer(Raw(socket.handle_), receiveBufferBytes, error) ||
        !BindTo(Raw(socket.handle_), localHost, error))
    {
        socket.Close();
        return socket;
    }
    IgnorePortUnreachable(Raw(socket.handle_));
    return socket;
}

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
    if (SelectFor(Raw(handle_), false, timeoutMs) == 0)
    {
        return {IoStatus::Timeout, 0};
    }
    const int received = recv(Raw(handle_), buffer, static_cast<int>(size), 0);
    if (received <= 0)
    {
        return {IoStatus::Closed, 0};
    }
    return {IoStatus::Ok, static_cast<std::size_t>(received)};
}

bool Socket::SendTo(std::string_view bytes, const Endpoint &to)
{
    sockaddr_in address;
    std::string error;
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
        received = static_cast<int>(size);
    }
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

void Socket::Shutdown()
{
    if (IsOpen())
    {
        shutdown(Raw(handle_), SD_BOTH);
    }
}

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
