// The sockets layer over POSIX sockets.
#ifndef _WIN32

#include <server/Net.h>
#include <server/NetSockaddr.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Net
{
namespace
{
// Waits until the listener has a connection to take; false on time-out or failure.
bool WaitForConnection(Socket listener, int timeoutMs)
{
    pollfd entry{};
    entry.fd = listener;
    entry.events = POLLIN;
    int ready;
    do
    {
        ready = poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // An error or hang-up on the listener also counts as ready; the accept that follows then
    // reports the failure.
    return ready > 0;
}
} // namespace

StartResult Start()
{
    return StartResult::Started;
}

void Cleanup() {}

Socket OpenTcp()
{
    return socket(AF_INET, SOCK_STREAM, 0);
}

Socket OpenUdp()
{
    return socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
}

void AllowRebind(Socket socket)
{
    int on = 1;
    // Takes effect only when set before Bind. The result is ignored, so a failure here shows up at
    // most as a failed Bind.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

bool Bind(Socket socket, int port)
{
    Address any;
    any.host = INADDR_ANY;
    any.port = static_cast<std::uint16_t>(port);
    sockaddr_in address = ToSockaddr(any);
    return bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

bool Listen(Socket socket, int backlog)
{
    return listen(socket, backlog) == 0;
}

Socket Accept(Socket listener, Address *peer, int timeoutMs)
{
    // A negative timeoutMs skips the poll and leaves the waiting to accept itself.
    if (timeoutMs >= 0 && !WaitForConnection(listener, timeoutMs))
        return InvalidSocket;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    Socket accepted;
    do
    {
        accepted = accept(listener, reinterpret_cast<sockaddr *>(&address), &length);
    } while (accepted < 0 && errno == EINTR);
    // On failure *peer keeps whatever the caller had in it.
    if (accepted < 0)
        return InvalidSocket;
    *peer = FromSockaddr(address);
    return accepted;
}

bool SetReceiveTimeout(Socket socket, int timeoutMs)
{
    timeval limit{};
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. 0 gives
    // an all-zero timeval, which the system takes as no limit.
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
}

int Receive(Socket socket, void *buffer, int length)
{
    ssize_t received;
    do
    {
        // A successful recv does not reset errno, so it is cleared before each try. Otherwise
        // LastError could report an older failure after the peer closed normally.
        errno = 0;
        received = recv(socket, buffer, static_cast<size_t>(length), 0);
    } while (received < 0 && errno == EINTR);
    return static_cast<int>(received);
}

bool Send(Socket socket, const void *data, int length)
{
    const char *next = static_cast<const char *>(data);
    size_t left = static_cast<size_t>(length);
    // send may take only part of the data: if 600 of 1000 bytes go, next advances by 600 and the
    // loop continues with 400. A length of 0 succeeds without a call.
    while (left > 0)
    {
        // MSG_NOSIGNAL: a peer that has gone away must not end the process with SIGPIPE.
        ssize_t sent = send(socket, next, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        next += sent;
        left -= static_cast<size_t>(sent);
    }
    return true;
}

int ReceiveFrom(Socket socket, void *buffer, int length, Address *from)
{
    // Starts zeroed, so when the system fills in no sender, *from becomes host 0, port 0.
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
    *from = FromSockaddr(address);
    // With a 512-byte buffer, a 600-byte datagram returns 600 although only 512 bytes were stored,
    // so callers must compare the result with length before using it as a count.
    return static_cast<int>(received);
}

bool SendTo(Socket socket, const void *data, int length, const Address &to)
{
    sockaddr_in address = ToSockaddr(to);
    ssize_t sent = sendto(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                          reinterpret_cast<sockaddr *>(&address), sizeof address);
    // A failure gives -1, which never equals a valid length.
    return sent == length;
}

void Shutdown(Socket socket)
{
    // The descriptor stays open, so its number cannot pass to a new socket while woken threads are
    // still leaving their calls.
    shutdown(socket, SHUT_RDWR);
}

void Close(Socket socket)
{
    // From here the system may give the same number to the next socket opened, and a thread still
    // using the old value would then reach that one.
    close(socket);
}

int LastError()
{
    // errno belongs to the calling thread, but other library calls may overwrite it, so read it
    // right after the socket call.
    return errno;
}
} // namespace Net

#endif
