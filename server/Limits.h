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

// A real backlog: connections wait for the accept loop, which takes them at once.
constexpr int SetupBacklog = 64;
constexpr int UserBacklog = 1;

// A client on the setup port must send its establish message within this time.
constexpr int EstablishTimeoutMs = 3000;
// A client told its own port must connect to it within this time.
constexpr int ReconnectTimeoutMs = 3000;
// Texts waiting for one user, terminators included; a text that would take the backlog past
// this is dropped for that user.
constexpr int MaxTextBacklogBytes = 262144;
// Datagrams waiting for one user; past this the oldest waiting one is discarded.
constexpr int MaxDatagramBacklog = 1024;

// Setup connections whose establish message is being read, in all and from one host. Each holds
// a slot until its message or its time-out, so one host could otherwise hold the whole table.
constexpr int MaxPendingSetups = 8;
constexpr int MaxPendingSetupsPerHost = 4;
// Users from one host that have been told their own port and have not connected to it yet.
constexpr int MaxReconnectingPerHost = 4;
// Setup connections past those bounds wait, unread, for their turn (for EstablishTimeoutMs at
// most), looked for every WaitingPollMs; past these, in all or from one host, one is closed at
// once.
constexpr int MaxWaitingSetups = 32;
constexpr int MaxWaitingSetupsPerHost = 8;
constexpr int WaitingPollMs = 50;
// After a failed accept on the setup port (out of descriptors, say) the next one waits this long.
constexpr int AcceptRetryMs = 100;

// Chat allowance of one user, in bytes: a burst, refilled at a steady rate. Each chat costs its
// length plus a fixed charge, so that a flood of tiny chats is bounded too. Chats past the
// allowance are dropped and counted.
constexpr int ChatBurstBytes = 65536;
constexpr int ChatBytesPerSecond = 16384;
constexpr int ChatMessageCost = 64;

// A user's own requests are not read while its text backlog is above this mark: every reply
// (the longest, a user list of long names, is some 82 KB) still fits under MaxTextBacklogBytes.
constexpr int TextBacklogReadMark = MaxTextBacklogBytes / 2;
// A user whose backlog stays above the mark while nothing of it goes out for this long is a
// reader that has stopped: it is cut off. Texts that find its backlog full are dropped.
constexpr int StalledReaderMs = 3000;

// Log entries waiting for standard output. Past the first bound, entries are dropped (and
// counted) while standard output is stalled: a write has not finished for LogStallMs. A reader
// that is only slower than a burst gets everything up to the second bound.
constexpr int MaxLogBacklogBytes = 262144;
constexpr int LogStallMs = 1000;
constexpr int MaxLogBurstBytes = 1024 * 1024;
