// The fixed table of user slots. A user's slot number is its id everywhere: in the log, on the
// wire and in its ports (plan.TcpPort(id), plan.UdpPort(id)).
//
// Locking: every field of every User, and total, is guarded by the lobby lock (Lobby.h), except
// queues, which has its own lock. Every function here expects the caller to hold the lobby lock.
#pragma once

#include <server/ChatRate.h>
#include <server/PortPlan.h>
#include <server/Queue.h>

#include <net/Net.h>
#include <net/Socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Game;

struct User
{
    // How far the user's handshake has come; bounded per host while it is under way.
    enum class Setup
    {
        AwaitingEstablish,     // its setup connection is being read
        AwaitingOwnConnection, // told its own port, not yet connected to it
        Connected,
    };

    enum State
    {
        InLobby,
        Joined, // a player of its game
        Ready,  // a player that has sent READY
    };

    std::string name;
    std::optional<std::string> playerInfo;
    int id = -1;
    State state = InLobby;
    Game *game = nullptr;
    bool inUse = false;
    // Being set up (until its establish message is accepted) or being dropped: not listed and
    // sent no broadcast.
    bool inTransition = false;
    UserQueues queues;
    int tcpPort = 0;
    int udpPort = 0;
    net::SharedSocket tcpSocket;
    net::SharedSocket udpSocket;
    net::SharedSocket listenSocket;
    net::Address peerAddress;
    // Changes when the slot is allocated and when it is dropped. A thread started for one user
    // keeps the generation it was started with and leaves the slot alone once it differs.
    std::uint64_t generation = 0;
    // Its text backlog overflowed: its connections are shut down, and so is any connection made
    // for it from now on, so that whichever of its threads runs ends in a drop.
    bool cutOff = false;
    Setup setup = Setup::AwaitingEstablish;
    ChatRate chatRate;
};

struct UserTable
{
    explicit UserTable(int capacity, PortPlan plan = {});

    // The lowest free slot, now allocated and in transition; -1 when none can be had. Slots whose
    // bit is set in passOver are left out (their own port could not be had just now).
    int AllocateUser(unsigned passOver = 0);
    // Drops the user of this generation: out of its game, its threads told to stop, its sockets
    // shut down, its queued traffic discarded. Does nothing for a free slot or another generation.
    bool DropUser(int slot, std::uint64_t userGeneration);
    // Writes the user list as one log entry; returns the count it printed.
    int PrintUserList() const;
    // Queues the text to every established user in the lobby.
    void BroadcastToLobby(const std::string &text);
    // Users whose handshake is at this stage, from this host or (host none) from any.
    int CountSetups(User::Setup stage, const std::optional<std::uint32_t> &host) const;
    // Cuts off every user whose reading has stalled (UserQueues::Stalled).
    void CutOffStalledReaders();

    int total = 0;
    int capacity;
    PortPlan plan; // where the users' ports are
    std::vector<User> users;
};

// Queues a text for the user; one that finds its backlog full is dropped.
void QueueText(User &user, const std::string &text);
// Shuts the user's connections down, and any made for it from now on, and closes its queues, so
// that whichever of its threads runs ends in a drop.
void CutOff(User &user);
// Shuts the connection down now if the user has been cut off in the meantime.
void ShutDownIfCutOff(const User &user, const net::SharedSocket &connection);
