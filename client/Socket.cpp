// The client's sockets layer where it is the same on every system: the order in which a TCP
// connection or a UDP socket is set up, and what is undone when a step fails.
#include "client/Socket.h"

#include "client/SocketSystem.h"

namespace lobby
{

Socket Socket::ConnectTcp(const Endpoint &server, const std::string &localHost, int timeoutMs,
                          int receiveBufferBytes, std::string &error)
{
    os::Ipv4Address address;
    if (!os::StartSockets(error) || !os::Resolve(server, address, error))
    {
        return Socket();
    }
    Socket socket(os::OpenSocket(os::SocketKind::Stream));
    if (!socket.IsOpen())
    {
        error = os::SystemError("socket");
        return socket;
    }
    const SocketHandle handle = socket.handle_;
    if (!os::SetReceiveBuffer(handle, receiveBufferBytes, error) ||
        (!localHost.empty() && !os::BindTo(handle, localHost, error)) ||
        !os::ConnectWithin(handle, address, timeoutMs, error))
    {
        socket.Close();
        return socket;
    }
    os::SetSendTimeout(handle, timeoutMs);
    return socket;
}

Socket Socket::BindUdp(const std::string &localHost, int receiveBufferBytes, std::string &error)
{
    if (!os::StartSockets(error))
    {
        return Socket();
    }
    Socket socket(os::OpenSocket(os::SocketKind::Datagram));
    if (!socket.IsOpen())
    {
        error = os::SystemError("socket");
        return socket;
    }
    if (!os::SetReceiveBuffer(socket.handle_, receiveBufferBytes, error) ||
        !os::BindTo(socket.handle_, localHost, error))
    {
        socket.Close();
        return socket;
    }
    os::PrepareDatagramSocket(socket.handle_);
    return socket;
}

} // namespace lobby
