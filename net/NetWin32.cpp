// The sockets layer over WinSock 2.2.
#ifdef _WIN32

#include <net/Net.h>
#include <net/Sockaddr.h>

#include <mswsock.h>
#include <windows.h>

namespace net
{
namespace
{
// Waits until the socket is readable (or, with forWriting, writable) or has failed; > 0 ready,
// 0 time-out, < 0 failure.
int SelectFor(RawSocket socket, bool forWriting, int timeoutMs)
{
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket, &ready);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    return select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed,
                  timeoutMs < 0 ? nullptr : &limit);
}

// A receive that Shutdown ended (cancelled while it waited, or begun afterwards) reads as 0, the
// way a shut-down socket reads on POSIX, so that callers see the same on both systems; the
// error code stays for the log.
int EndedByShutdownAsZero(int received)
{
    const int error = WSAGetLastError();
    return received < 0 && (error == WSA_OPERATION_ABORTED || error == WSAESHUTDOWN) ? 0 : received;
}

void SetBlocking(RawSocket socket, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
}
} // namespace

StartResult Start()
{
    static const StartResult result = []
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return StartResult::Unavailable;
        if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2)
        {
            WSACleanup();
            return StartResult::WrongVersion;
        }
        return StartResult::Started;
    }();
    return result;
}

void Cleanup()
{
    WSACleanup();
}

std::string ResolveErrorText(int code)
{
    return "WinSock error " + std::to_string(code);
}

RawSocket OpenUdp()
{
    const RawSocket udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (udp == NoSocket)
        return udp;
    // Windows fails the next receive with WSAECONNRESET when a datagram sent from this socket
    // came back as "port unreachable"; that would end a player's receiver. Linux does not
    // report it on an unconnected socket, and neither do we.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(udp, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
             nullptr);
    return udp;
}

void AllowRebind(RawSocket socket)
{
    // SO_REUSEADDR means more on Windows: any other socket could then bind the port while we
    // listen on it. Exclusive use keeps the port ours and still lets it be bound again after us.
    BOOL on = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&on),
               sizeof on);
}

RawSocket Accept(RawSocket listener, Address *peer, int timeoutMs)
{
    if (timeoutMs >= 0 && SelectFor(listener, false, timeoutMs) <= 0)
        return NoSocket;
    sockaddr_in address{};
    int length = sizeof address;
    const RawSocket accepted = accept(listener, reinterpret_cast<sockaddr *>(&address), &length);
    if (accepted == NoSocket)
        return NoSocket;
    *peer = FromSockaddr(address);
    return accepted;
}

bool Connect(RawSocket socket, const Address &server, int timeoutMs, std::string &error)
{
    const sockaddr_in address = ToSockaddr(server);
    SetBlocking(socket, false);
    int result = connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address);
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
    SetBlocking(socket, true);
    return true;
}

bool SetSendTimeout(RawSocket socket, int timeoutMs)
{
    // WinSock takes the limit as a DWORD of milliseconds, not as a timeval.
    const DWORD limit = static_cast<DWORD>(timeoutMs);
    return setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&limit),
                      sizeof limit) == 0;
}

bool WaitReadable(RawSocket socket, int timeoutMs)
{
    return SelectFor(socket, false, timeoutMs) != 0;
}

int Receive(RawSocket socket, void *buffer, int length)
{
    WSASetLastError(0);
    return EndedByShutdownAsZero(recv(socket, static_cast<char *>(buffer), length, 0));
}

bool Send(RawSocket socket, const void *data, int length)
{
    const char *next = static_cast<const char *>(data);
    int left = length;
    while (left > 0)
    {
        const int sent = send(socket, next, left, 0);
        if (sent <= 0)
            return false;
        next += sent;
        left -= sent;
    }
    return true;
}

int ReceiveFrom(RawSocket socket, void *buffer, int length, Address *from)
{
    sockaddr_in address{};
    int addressLength = sizeof address;
    WSASetLastError(0);
    const int received = recvfrom(socket, static_cast<char *>(buffer), length, 0,
                                  reinterpret_cast<sockaddr *>(&address), &addressLength);
    if (from != nullptr)
        *from = FromSockaddr(address);
    // WinSock fails a datagram that does not fit (Linux truncates it). It is not a failure of
    // the socket: report it as longer than the buffer, as the POSIX side does. Its true
    // length is unknown here, and nobody needs more than "too long".
    if (received < 0 && WSAGetLastError() == WSAEMSGSIZE)
    {
        WSASetLastError(0);
        return length + 1;
    }
    return EndedByShutdownAsZero(received);
}

void Shutdown(RawSocket socket)
{
    // Unlike on POSIX, shutdown() does not wake a thread already blocked on the socket; cancelling
    // the socket's pending operations does (they fail with WSA_OPERATION_ABORTED). Receives that
    // start later end at once, the socket being shut down. A listening socket cannot be shut
    // down, so an Accept that starts only after this call waits for its time-out.
    shutdown(socket, SD_BOTH);
    CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void Close(RawSocket socket)
{
    closesocket(socket);
}

int LastError()
{
    return WSAGetLastError();
}

std::string SystemError(const std::string &what)
{
    return what + ": WinSock error " + std::to_string(WSAGetLastError());
}
} // namespace net

#endif
