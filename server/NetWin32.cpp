// The sockets layer over WinSock 2.2.
#ifdef _WIN32

#include <server/Net.h>
#include <server/NetSockaddr.h>

#include <winsock2.h>

#include <mswsock.h>
#include <windows.h>

namespace Net
{
namespace
{
// Waits until the listener has a connection to take; false on time-out, failure or shutdown.
bool WaitForConnection(Socket listener, int timeoutMs)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener, &readable);
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    return select(0, &readable, nullptr, nullptr, &limit) > 0;
}

// A receive that Shutdown ended (cancelled while it waited, or begun afterwards) reads as 0, the
// way a shut-down socket reads on POSIX, so that callers see the same on both systems; the
// error code stays for the log.
int EndedByShutdownAsZero(int received)
{
    const int error = WSAGetLastError();
    return received < 0 && (error == WSA_OPERATION_ABORTED || error == WSAESHUTDOWN) ? 0 : received;
}
} // namespace

StartResult Start()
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
}

void Cleanup()
{
    WSACleanup();
}

Socket OpenTcp()
{
    return socket(AF_INET, SOCK_STREAM, 0);
}

Socket OpenUdp()
{
    Socket udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (udp == InvalidSocket)
        return udp;
    // Windows fails the next receive with WSAECONNRESET when a datagram sent from this socket
    // came back as "port unreachable"; that would end the player's receiver. Linux does not
    // report it on an unconnected socket, and neither do we.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(udp, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
             nullptr);
    return udp;
}

void AllowRebind(Socket socket)
{
    // SO_REUSEADDR means more on Windows: any other socket could then bind the port while we
    // listen on it. Exclusive use keeps the port ours and still lets it be bound again after us.
    BOOL on = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&on),
               sizeof on);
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
    if (timeoutMs >= 0 && !WaitForConnection(listener, timeoutMs))
        return InvalidSocket;
    sockaddr_in address{};
    int length = sizeof address;
    Socket accepted = accept(listener, reinterpret_cast<sockaddr *>(&address), &length);
    if (accepted == InvalidSocket)
        return InvalidSocket;
    *peer = FromSockaddr(address);
    return accepted;
}

bool SetReceiveTimeout(Socket socket, int timeoutMs)
{
    // WinSock takes the limit as a DWORD of milliseconds, not as a timeval.
    DWORD limit = static_cast<DWORD>(timeoutMs);
    return setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&limit),
                      sizeof limit) == 0;
}

int Receive(Socket socket, void *buffer, int length)
{
    WSASetLastError(0);
    return EndedByShutdownAsZero(recv(socket, static_cast<char *>(buffer), length, 0));
}

bool Send(Socket socket, const void *data, int length)
{
    const char *next = static_cast<const char *>(data);
    int left = length;
    while (left > 0)
    {
        int sent = send(socket, next, left, 0);
        if (sent <= 0)
            return false;
        next += sent;
        left -= sent;
    }
    return true;
}

int ReceiveFrom(Socket socket, void *buffer, int length, Address *from)
{
    sockaddr_in address{};
    int addressLength = sizeof address;
    WSASetLastError(0);
    int received = recvfrom(socket, static_cast<char *>(buffer), length, 0,
                            reinterpret_cast<sockaddr *>(&address), &addressLength);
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

bool SendTo(Socket socket, const void *data, int length, const Address &to)
{
    sockaddr_in address = ToSockaddr(to);
    int sent = sendto(socket, static_cast<const char *>(data), length, 0,
                      reinterpret_cast<sockaddr *>(&address), sizeof address);
    return sent == length;
}

void Shutdown(Socket socket)
{
    // Unlike on POSIX, shutdown() does not wake a thread already blocked on the socket; cancelling
    // the socket's pending operations does (they fail with WSA_OPERATION_ABORTED). Receives that
    // start later end at once, the socket being shut down. A listening socket cannot be shut
    // down, so an Accept that starts only after this call waits for its time-out.
    shutdown(socket, SD_BOTH);
    CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void Close(Socket socket)
{
    closesocket(socket);
}

int LastError()
{
    return WSAGetLastError();
}
} // namespace Net

#endif
