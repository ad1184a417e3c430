// The lobby's fixed numbers as both ends see them: ports, table sizes and sizes on the wire.
// Ports and counts are ints, sizes and lengths std::size_t.
#pragma once

#include <cstddef>

namespace protocol
{
// Ports: the setup port, then one TCP and one UDP port per user slot (slot s: base + s).
constexpr int SetupPort = 5555;
constexpr int TcpPortBase = 5557;
constexpr int UdpPortBase = 5567;

// User ids and game slots are one decimal digit on the wire: 0 to MaxUsers - 1, MaxGames - 1.
constexpr int MaxUsers = 10;
constexpr int MaxGames = 10;
// A server may be started with its setup port moved (the others keep their places from it); the
// wire carries every port as four digits, so the setup port stays within these.
constexpr int LowestSetupPort = 1000;
constexpr int HighestSetupPort = 9999 - (UdpPortBase - SetupPort) - (MaxUsers - 1);
// What a player's health starts at when it joins a game.
constexpr int InitialHealth = 100;

// Every game datagram is exactly this long on the wire.
constexpr std::size_t DatagramSize = 12;
// The longest game or map name the server accepts; it creates no game for a longer one.
constexpr std::size_t MaxGameNameLength = 19;
// The longest message the server accepts, terminator not counted; it drops a user that sends a
// longer one.
constexpr std::size_t MaxMessageLength = 4096;
// The longest message the server can send: a PLAYER_INFO carries a user name and a player text
// that each arrived in a message of their own, plus its header, a one-digit id, two line feeds
// and a four-digit port.
constexpr std::size_t MaxServerMessageLength = 2 * (MaxMessageLength - 2) + 9;
} // namespace protocol
