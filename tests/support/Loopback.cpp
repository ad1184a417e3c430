// Loopback connections through the sockets layer itself.
#include "Loopback.h"

namespace
{
constexpr int ConnectMs = 5000;
} // namespace

LoopbackPair LoopbackPair::Open(std::string &error)
{
    net::Address loopback;
    // The sockets layer is started before its first use.
    if (net::Start() != net::StartResult::Started)
    {
        error = net::SystemError("start");
        return {};
    }
    // Port 0 leaves the choice of a free port to the system at Bind; the number is read back below
    // for the client.
    if (!net::Resolve("127.0.0.1", 0, loopback, error))
        return {};
    net::Socket listener(net::OpenTcp());
    if (!net::Bind(listener.Get(), loopback) || !net::Listen(listener.Get(), 1))
    {
        error = net::SystemError("listen");
        return {};
    }
    loopback.port = static_cast<std::uint16_t>(listener.LocalPort());
    LoopbackPair pair;
    // Connecting before Accept works on one thread, because the system completes the connection in
    // the listener's queue.
    pair.client = net::ConnectTcp(loopback, "", ConnectMs, 0, error);
    net::Address peer;
    if (pair.client.IsOpen())
        pair.server = net::Socket(net::Accept(listener.Get(), &peer, ConnectMs));
    if (!pair.server.IsOpen())
    {
        // A failed connect may have set its own message, which is kept.
        if (error.empty())
            error = net::SystemError("accept");
        return {};
    }
    return pair;
}

LoopbackUdp LoopbackUdp::Open(std::string &error)
{
    LoopbackUdp udp;
    udp.socket = net::BindUdp("127.0.0.1", 0, error);
    if (!udp.socket.IsOpen() ||
        !net::Resolve("127.0.0.1", udp.socket.LocalPort(), udp.address, error))
        return {};
    return udp;
}
