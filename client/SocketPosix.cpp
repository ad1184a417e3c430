// The client's sockets layer over POSIX sockets.
#ifndef _WIN32

#include "client/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lobby
{
namespace
{

int Fd(SocketHandle handle)
{
    return static_cast<int>(handle);
}

std::string SystemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// Accepts dotted addresses and host names; the lobby speaks IPv4 only.
bool ResolveIpv4(const std::string &host, int port, sockaddr_in &address, std::string &error)
{
    address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (host.empty())
    {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1)
    {
        return true;
    }
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr)
    {
        error = "cannot resolve " + host + ": " + gai_strerror(result);
        return false;
    }
    address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool SetReceiveBuffer(int fd, int bytes, std::string &error)
{
    if (bytes > 0 && setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0)
    {
        error = SystemError("receive buffer");
        return false;
    }
    return true;
}

// A peer that stops reading must not hold a sender for ever.
void SetSendTimeout(int fd, int timeoutMs)
{
    timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool BindTo(int fd, const std::string &localHost, std::string &error)
{
    sockaddr_in local;
    if (!ResolveIpv4(localHost, 0, local, error))
    {
        return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
    {
        error = SystemError("bind to " + localHost);
        return false;
    }
    return true;
}

int PollFor(int fd, short events, int timeoutMs)
{
    pollfd entry = {fd, events, 0};
    int result;
    do
    {
        result = poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result;
}

// A connect that cannot hang: non-blocking while it waits, blocking again once it is done.
bool ConnectWithin(int fd, const sockaddr_in &server, int timeoutMs, std::string &error)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server);
    if (result != 0 && errno == EINPROGRESS)
    {
        if (PollFor(fd, POLLOUT, timeoutMs) <= 0)
        {
            error = "connect timed out";
            return false;
        }
        int pending = 0;
        socklen_t length = sizeof pending;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length);
        errno = pending;
        result = pending == 0 ? 0 : -1;
    }
    if (result != 0)
    {
        error = SystemError("connect");
        return false;
    }
    fcntl(fd, F_SETFL, flags);
    return true;
}

// An error or hang-up also counts as readable: the receive that follows reports it.
bool WaitReadable(int fd, int timeoutMs)
{
    return PollFor(fd, POLLIN, timeoutMs) != 0;
}

} // namespace

Socket Socket::ConnectTcp(const Endpoint &server, const std::string &localHost, int timeoutMs,
                          int receiveBufferBytes, std::string &error)
{
    sockaddr_in address;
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
    const int fd = Fd(socket.handle_);
    if (!SetReceiveBuffer(fd, receiveBufferBytes, error) ||
        (!localHost.empty() && !BindTo(fd, localHost, error)) ||
        !ConnectWithin(fd, address, timeoutMs, error))
    {
        socket.Close();
        return socket;
    }
    SetSendTimeout(fd, timeoutMs);
    return socket;
}

Socket Socket::BindUdp(const std::string &localHost, int receiveBufferBytes, std::string &error)
{
    Socket socket(static_cast<SocketHandle>(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
    if (!socket.IsOpen())
    {
        error = SystemError("socket");
        return socket;
    }
    if (!SetReceiveBuffer(Fd(socket.handle_), receiveBufferBytes, error) ||
        !BindTo(Fd(socket.handle_), localHost, error))
    {
        socket.Close();
    }
    return socket;
}

int Socket::LocalPort() const
{
    sockaddr_in local = {};
    socklen_t length = sizeof local;
    if (getsockname(Fd(handle_), reinterpret_cast<sockaddr *>(&local), &length) != 0)
    {
        return -1;
    }
    return ntohs(local.sin_port);
}

bool Socket::SendAll(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t sent = send(Fd(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
        {
            continue;
        }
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
    if (!WaitReadable(Fd(handle_), timeoutMs))
    {
        return {IoStatus::Timeout, 0};
    }
    ssize_t received;
    do
    {
        received = recv(Fd(handle_), buffer, size, 0);
    } while (received < 0 && errno == EINTR);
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
    const ssize_t sent = sendto(Fd(handle_), bytes.data(), bytes.size(), 0,
                                reinterpret_cast<const sockaddr *>(&address), sizeof address);
    return sent == static_cast<ssize_t>(bytes.size());
}

IoResult Socket::ReceiveFrom(char *buffer, std::size_t size, int timeoutMs, Endpoint *from)
{
    if (!IsOpen())
    {
        return {IoStatus::Closed, 0};
    }
    if (!WaitReadable(Fd(handle_), timeoutMs))
    {
        return {IoStatus::Timeout, 0};
    }
    sockaddr_in source = {};
    socklen_t length = sizeof source;
    ssize_t received;
    do
    {
        received =
            recvfrom(Fd(handle_), buffer, size, 0, reinterpret_cast<sockaddr *>(&source), &length);
    } while (received < 0 && errno == EINTR);
    if (received < 0)
    {
        return {IoStatus::Closed, 0};
    }
    if (from != nullptr)
    {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &source.sin_addr, text, sizeof text);
        *from = {text, ntohs(source.sin_port)};
    }
    return {IoStatus::Ok, static_cast<std::size_t>(received)};
}

void Socket::Shutdown()
{
    if (IsOpen())
    {
        shutdown(Fd(handle_), SHUT_RDWR);
    }
}

void Socket::Close()
{
    if (IsOpen())
    {
        close(Fd(handle_));
        handle_ = NoSocket;
    }
}

} // namespace lobby

#endif
