// Where the lobby listens: the address its sockets are bound to and its setup port, from which
// each slot's ports keep their fixed places (slot s: TCP setup + 2 + s, UDP setup + 12 + s).
#pragma once

#include <net/Net.h>
#include <server/Limits.h>

#include <cstdint>

struct PortPlan
{
    std::uint32_t bindHost = 0; // host byte order; 0 is every local interface
    int setupPort = SetupPort;

    int TcpPort(int slot) const { return setupPort + (TcpPortBase - SetupPort) + slot; }
    int UdpPort(int slot) const { return setupPort + (UdpPortBase - SetupPort) + slot; }
    // Where a socket of the lobby is bound to listen on the port.
    net::Address Local(int port) const { return {bindHost, static_cast<std::uint16_t>(port)}; }
};
