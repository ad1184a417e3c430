// The sockets layer over POSIX sockets.
#ifndef _WIN32

#include <net/Net.h>
#include <net/Sockaddr.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

namespace net
{
namespace
{
// Waits for the events, restarting after a signal; > 0 ready, 0 time-out, < 0 failure.
int PollFor(RawSocket socket, short events, int timeoutMs)
{
    pollfd entry{};
    entry.fd = socket;
    entry.events = events;
    int ready;
    do
    {
        // Every negative time-out becomes -1, the value POSIX defines as waiting without limit.
        ready = poll(&entry, 1, timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready;
}
} // namespace

StartResult Start()
{
    return StartResult::Started;
}

// Start acquires nothing here, so there is nothing to give back.
void Cleanup() {}

std::string ResolveErrorText(int code)
{
    // getaddrinfo has its own error codes, which strerror does not know.
    return gai_strerror(code);
}

RawSocket OpenUdp()
{
    return socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
}

void AllowRebind(RawSocket socket)
{
    // The option is consulted when the address is bound, so this has to come before Bind.
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

RawSocket Accept(RawSocket listener, Address *peer, int timeoutMs)
{
    // With a negative time-out the poll is skipped and accept itself does the waiting. On every
    // failure peer is left as it was.
    if (timeoutMs >= 0 && PollFor(listener, POLLIN, timeoutMs) <= 0)
        return NoSocket;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    RawSocket accepted;
    do
    {
        accepted = accept(listener, reinterpret_cast<sockaddr *>(&address), &length);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0)
        return NoSocket;
    *peer = FromSockaddr(address);
    return accepted;
}

bool Connect(RawSocket socket, const Address &server, int timeoutMs, std::string &error)
{
    const sockaddr_in address = ToSockaddr(server);
    const int flags = fcntl(socket, F_GETFL, 0);
    // A blocking connect would wait as long as the system likes; without blocking it returns
    // EINPROGRESS and the wait is left to PollFor.
    fcntl(socket, F_SETFL, flags | O_NONBLOCK);
    int result = connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (result != 0 && errno == EINPROGRESS)
    {
        if (PollFor(socket, POLLOUT, timeoutMs) <= 0)
        {
            error = "connect timed out";
            return false;
        }
        int pending = 0;
        socklen_t length = sizeof pending;
        // The socket turns writable when the attempt ends, whether it succeeded or not; SO_ERROR
        // tells which.
        getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length);
        // SystemError reads errno, so the pending code is put there for the message below.
        errno = pending;
        result = pending == 0 ? 0 : -1;
    }
    if (result != 0)
    {
        error = SystemError("connect");
        return false;
    }
    fcntl(socket, F_SETFL, flags);
    return true;
}

bool SetSendTimeout(RawSocket socket, int timeoutMs)
{
    timeval limit{};
    // Split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs. Zero means no limit to
    // the system.
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    return setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

bool WaitReadable(RawSocket socket, int timeoutMs)
{
    // A failed poll counts as readable, so the caller goes on to a receive that reports the error
    // instead of taking it for a time-out.
    return PollFor(socket, POLLIN, timeoutMs) != 0;
}

int Receive(RawSocket socket, void *buffer, int length)
{
    ssize_t received;
    do
    {
        // A successful recv leaves errno alone, so it is cleared before each attempt to keep an
        // old code, or EINTR from the last round, out of LastError.
        errno = 0;
        received = recv(socket, buffer, static_cast<size_t>(length), 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<int>(received);
}

bool Send(RawSocket socket, const void *data, int length)
{
    const char *next = static_cast<const char *>(data);
    size_t left = static_cast<size_t>(length);
    // A stream may take only part of the data at a time, so next and left move on by what was
    // accepted. After false, some bytes may already have gone out.
    while (left > 0)
    {
        // MSG_NOSIGNAL: a peer that has gone away must not end the process with SIGPIPE.
        const ssize_t sent = send(socket, next, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        next += sent;
        left -= static_cast<size_t>(sent);
    }
    return true;
}

int ReceiveFrom(RawSocket socket, void *buffer, int length, Address *from)
{
    sockaddr_in address{};
    socklen_t addressLength = sizeof address;
    ssize_t received;
    do
    {
        errno = 0;
        // MSG_TRUNC: report the datagram's real length so that an oversized one can be told apart.
        received = recvfrom(socket, buffer, static_cast<size_t>(length), MSG_TRUNC,
                            reinterpret_cast<sockaddr *>(&address), &addressLength);
    } while (received < 0 && errno == EINTR);
    // Callers that do not need the sender may pass null.
    if (from != nullptr)
        *from = FromSockaddr(address);
    return static_cast<int>(received);
}

void Shutdown(RawSocket socket)
{
    // The descriptor stays open, so threads woken by this can still finish their calls on it.
    shutdown(socket, SHUT_RDWR);
}

void Close(RawSocket socket)
{
    // The system may give the same number to the next socket opened, so a thread still using it
    // would then act on another connection.
    close(socket);
}

int LastError()
{
    // errno is kept per thread, but later calls may overwrite it, so read it straight after the
    // failure.
    return errno;
}

std::string SystemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}
} // namespace net

#endif
