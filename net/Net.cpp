// The operations that read the same on both systems once their headers are in: name look-up,
// binding, listening, datagram sends and socket options taken by value.
#include <net/Net.h>
#include <net/Sockaddr.h>

namespace net
{
bool Resolve(const std::string &host, int port, Address &address, std::string &error)
{
    // The look-up is given no service name, so the port comes from the argument and only the host
    // is taken from the result.
    address.port = static_cast<std::uint16_t>(port);
    if (host.empty())
    {
        address.host = INADDR_ANY;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    // The hints admit IPv4 entries only, which is what makes the cast to sockaddr_in below valid.
    // Of several addresses the first is used.
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || found == nullptr)
    {
        error = "cannot resolve " + host + ": " + ResolveErrorText(result);
        return false;
    }
    address.host = FromSockaddr(*reinterpret_cast<const sockaddr_in *>(found->ai_addr)).host;
    // The list belongs to the caller of getaddrinfo; the host has been copied out by now.
    freeaddrinfo(found);
    return true;
}

// Takes the bytes from the highest down: 0x7F000001 gives 127.0.0.1.
std::string HostText(const Address &address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        if (!text.empty())
            text += '.';
        text += std::to_string((address.host >> shift) & 0xFF);
    }
    return text;
}

RawSocket OpenTcp()
{
    return static_cast<RawSocket>(socket(AF_INET, SOCK_STREAM, 0));
}

bool Bind(RawSocket socket, const Address &local)
{
    const sockaddr_in address = ToSockaddr(local);
    return bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

bool Listen(RawSocket socket, int backlog)
{
    return listen(socket, backlog) == 0;
}

// After a Bind to port 0 this is how to learn which port the system chose.
int LocalPort(RawSocket socket)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return -1;
    return FromSockaddr(local).port;
}

bool SetReceiveBuffer(RawSocket socket, int bytes)
{
    // Zero or less counts as success without touching the socket. The cast to a char pointer is
    // what WinSock's setsockopt expects; POSIX takes it as well.
    return bytes <= 0 || setsockopt(socket, SOL_SOCKET, SO_RCVBUF,
                                    reinterpret_cast<const char *>(&bytes), sizeof bytes) == 0;
}

bool SendTo(RawSocket socket, const void *data, int length, const Address &to)
{
    const sockaddr_in address = ToSockaddr(to);
    // No signal can come of a datagram socket's send; MSG_NOSIGNAL is for streams.
    const auto sent = sendto(socket, static_cast<const char *>(data), length, 0,
                             reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // A failed send returns -1, which does not match the length and so gives false.
    return sent == length;
}
} // namespace net
