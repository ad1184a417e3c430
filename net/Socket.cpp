// The order in which a client's TCP connection or UDP socket is set up, and what is undone when
// a step fails.
#include <net/Socket.h>

namespace net
{
namespace
{
// Both set-up functions call this before they open a socket. On Windows, Start keeps its first
// result, so a failed start-up is returned again to later callers.
bool Started(std::string &error)
{
    if (Start() == StartResult::Started)
        return true;
    error = SystemError("WinSock 2.2");
    return false;
}

bool BindTo(const Socket &socket, const std::string &localHost, std::string &error)
{
    Address local;
    // Port 0 fixes only the local address and leaves the port to the system.
    if (!Resolve(localHost, 0, local, error))
        return false;
    if (!Bind(socket.Get(), local))
    {
        error = SystemError("bind to " + localHost);
        return false;
    }
    return true;
}

bool Opened(const Socket &socket, int receiveBufferBytes, std::string &error)
{
    if (!socket.IsOpen())
    {
        // SystemError reads the last error code, so it runs before the caller's return closes the
        // socket.
        error = SystemError("socket");
        return false;
    }
    if (!SetReceiveBuffer(socket.Get(), receiveBufferBytes))
    {
        error = SystemError("receive buffer");
        return false;
    }
    return true;
}
} // namespace

Socket ConnectTcp(const Address &server, const std::string &localHost, int timeoutMs,
                  int receiveBufferBytes, std::string &error)
{
    if (!Started(error))
        return Socket();
    Socket socket(OpenTcp());
    // The steps run left to right and stop at the first failure, whose text stays in error. The
    // buffer size and local address must be set before connecting. The early return destroys the
    // local Socket, which closes the descriptor.
    if (!Opened(socket, receiveBufferBytes, error) ||
        (!localHost.empty() && !BindTo(socket, localHost, error)) ||
        !Connect(socket.Get(), server, timeoutMs, error))
        return Socket();
    SetSendTimeout(socket.Get(), timeoutMs);
    return socket;
}

Socket BindUdp(const std::string &localHost, int receiveBufferBytes, std::string &error)
{
    if (!Started(error))
        return Socket();
    Socket socket(OpenUdp());
    // Unlike TCP, an empty localHost is still bound, since this socket needs a port before it can
    // receive.
    if (!Opened(socket, receiveBufferBytes, error) || !BindTo(socket, localHost, error))
        return Socket();
    return socket;
}
} // namespace net
