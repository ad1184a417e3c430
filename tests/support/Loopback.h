// Two ends of a real TCP connection on loopback, and datagram sockets on loopback ports, for
// tests of the sockets layer and of the framing over it.
#pragma once

#include <net/Socket.h>

#include <string>

struct LoopbackPair
{
    // Both ends open, or neither with error set.
    static LoopbackPair Open(std::string &error);

    net::Socket client;
    net::Socket server;
};

// A UDP socket on 127.0.0.1 and an ephemeral port, and where to send to reach it.
struct LoopbackUdp
{
    static LoopbackUdp Open(std::string &error);

    net::Socket socket;
    net::Address address;
};
