// The client's sockets layer over POSIX sockets.
#ifndef _WIN32

#include "client/Socket.h"
#include "client/SocketSystem.h"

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

// An invalid handle converts back to -1, so a system call made on a closed Socket fails with an
// error instead of reaching some other descriptor.
int Fd(SocketHandle handle)
{
    return static_cast<int>(handle);
}

// Turns a host into an IPv4 address in three steps: empty means every interface, dotted text is
// converted directly, and anything else goes to the system resolver. The port is stored in network
// byte order whichever way the host is found.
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
    // Dotted text is settled here without a resolver call, which matters to SendTo because it
    // resolves its target again for each datagram.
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
    // The AF_INET hint makes the cast valid. Only the address of the first result is taken, since
    // the port was filled in above, and it must be copied before the list is freed.
    address.sin_addr = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Positive when the socket is ready or has failed, 0 on time-out, negative when poll itself fails.
// A signal does not end the wait.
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

// An error or hang-up also counts as readable: the receive that follows reports it.
bool WaitReadable(int fd, int timeoutMs)
{
    return PollFor(fd, POLLIN, timeoutMs) != 0;
}

} // namespace

namespace os
{

bool StartSockets(std::string &)
{
    return true;
}

bool Resolve(const Endpoint &endpoint, Ipv4Address &address, std::string &error)
{
    sockaddr_in resolved;
    if (!ResolveIpv4(endpoint.host, endpoint.port, resolved, error))
    {
        return false;
    }
    // Both fields stay in network byte order, so ConnectWithin copies them into its sockaddr_in
    // without converting again.
    address = {resolved.sin_addr.s_addr, resolved.sin_port};
    return true;
}

SocketHandle OpenSocket(SocketKind kind)
{
    const int fd = kind == SocketKind::Stream ? ::socket(AF_INET, SOCK_STREAM, 0)
                                              : ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    // A failed call gives -1, which widens to all one bits. That is NoSocket, so IsOpen() turns
    // false without a separate check.
    return static_cast<SocketHandle>(fd);
}

// Reads errno, so it has to run before any other call can overwrite it. The helpers here build
// their text before Socket.cpp closes the socket.
std::string SystemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

bool SetReceiveBuffer(SocketHandle socket, int bytes, std::string &error)
{
    if (bytes > 0 && setsockopt(Fd(socket), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0)
    {
        error = SystemError("receive buffer");
        return false;
    }
    return true;
}

void SetSendTimeout(SocketHandle socket, int timeoutMs)
{
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. Once the limit
    // passes, a blocked send returns an error and SendAll gives up.
    timeval limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(Fd(socket), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool BindTo(SocketHandle socket, const std::string &localHost, std::string &error)
{
    sockaddr_in local;
    // Port 0 asks the system for a free port; LocalPort reads back which one it chose.
    if (!ResolveIpv4(localHost, 0, local, error))
    {
        return false;
    }
    if (bind(Fd(socket), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
    {
        error = SystemError("bind to " + localHost);
        return false;
    }
    return true;
}

// Starts the connect in non-blocking mode so that poll, not the kernel's own connect time-out,
// bounds the wait. The failure paths leave the socket non-blocking, which is harmless only because
// ConnectTcp closes it then.
bool ConnectWithin(SocketHandle socket, const Ipv4Address &server, int timeoutMs,
                   std::string &error)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = server.port;
    address.sin_addr.s_addr = server.address;
    const int fd = Fd(socket);
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // EINPROGRESS means the attempt is still running. An immediate success or any other error
    // skips the wait and is judged by the result check below.
    if (result != 0 && errno == EINPROGRESS)
    {
        if (PollFor(fd, POLLOUT, timeoutMs) <= 0)
        {
            error = "connect timed out";
            return false;
        }
        // Being writable only says the attempt has ended, not that it worked. SO_ERROR holds the
        // outcome, and copying it to errno lets SystemError name the cause, such as a refused
        // connection.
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
    // SendAll depends on blocking mode: left non-blocking, it would take a full send buffer for a
    // lost peer and return false at once.
    fcntl(fd, F_SETFL, flags);
    return true;
}

void PrepareDatagramSocket(SocketHandle) {}

} // namespace os

// Gives the port in host order, or -1 when the system cannot tell, as for a closed socket.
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

// A send may accept only part of the data: if 6 of 10 bytes go, the next round sends the other 4.
// False can therefore come after some bytes have left, and repeating the whole message would
// corrupt the stream. An empty view succeeds without a system call.
bool Socket::SendAll(std::string_view bytes)
{
    while (!bytes.empty())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the process.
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

// Makes one successful recv at most, so the result may hold part of a message or several; putting
// messages together is the caller's work.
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
    // Zero is the peer's orderly close and a negative value a failure; both end reading.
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
    // A datagram is sent whole or not at all, so there is no loop for the remainder as in SendAll.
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
        // The system cuts a datagram that exceeds size without reporting it, so a completely
        // filled buffer may hold only its beginning.
        received =
            recvfrom(Fd(handle_), buffer, size, 0, reinterpret_cast<sockaddr *>(&source), &length);
    } while (received < 0 && errno == EINTR);
    // Zero is a valid result here, unlike in Receive: it is an empty datagram, not a close.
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

// Keeps handle_ set, so a reader on another thread still holds a valid descriptor while it wakes
// and sees the end of the stream.
void Socket::Shutdown()
{
    if (IsOpen())
    {
        shutdown(Fd(handle_), SHUT_RDWR);
    }
}

// Resetting the handle makes a second call do nothing. The destructor calls this again after an
// explicit Close, and by then the system may have given the same number to another socket.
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
