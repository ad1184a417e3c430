// The server's own bounds: backlogs and time-outs that keep a single client from holding up or
// exhausting the server. The numbers both ends share (ports, table sizes, sizes on the wire)
// are the wire module's.
#pragma once

#include <protocol/Limits.h>

using protocol::DatagramSize;
using protocol::HighestSetupPort;
using protocol::InitialHealth;
using protocol::LowestSetupPort;
using protocol::MaxGameNameLength;
using protocol::MaxGames;
using protocol::MaxMessageLength;
using protocol::MaxUsers;
using protocol::SetupPort;
using protocol::TcpPortBase;
using protocol::UdpPortBase;

constexpr int SetupBacklog = 1;
constexpr int UserBacklog = 1;

// A client on the setup port must send its establish message within this time.
constexpr int EstablishTimeoutMs = 3000;
// A client told its own port must connect to it within this time.
constexpr int ReconnectTimeoutMs = 3000;
// Texts waiting for one user, terminators included; a user whose backlog would pass this is cut
// off.
constexpr int MaxTextBacklogBytes = 262144;
// Datagrams waiting for one user; past this the oldest waiting one is discarded.
constexpr int MaxDatagramBacklog = 1024;
