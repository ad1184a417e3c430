// The lobby's fixed numbers: ports, table sizes, sizes on the wire, and the bounds that keep a
// single client from holding up or exhausting the server.
#pragma once

// Ports: the setup port, then one TCP and one UDP port per user slot (slot s: base + s).
constexpr int SetupPort = 5555;
constexpr int SetupBacklog = 1;
constexpr int TcpPortBase = 5557;
constexpr int UdpPortBase = 5567;
constexpr int UserBacklog = 1;

constexpr int MaxUsers = 10;
constexpr int MaxGames = 10;
constexpr int InitialHealth = 100;

// Every game datagram is exactly this long on the wire.
constexpr int DatagramSize = 12;

// Game and map names must fit in this many characters.
constexpr int MaxGameNameLength = 19;

// A client on the setup port must send its establish message within this time.
constexpr int EstablishTimeoutMs = 3000;
// A client told its own port must connect to it within this time.
constexpr int ReconnectTimeoutMs = 3000;
// The longest message accepted on any connection, not counting its terminating zero.
constexpr int MaxMessageLength = 4096;
// Texts waiting for one user, terminators included; a user whose backlog would pass this is cut
// off.
constexpr int MaxTextBacklogBytes = 262144;
// Datagrams waiting for one user; past this the oldest waiting one is discarded.
constexpr int MaxDatagramBacklog = 1024;
