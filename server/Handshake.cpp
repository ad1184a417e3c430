// The two-connection handshake. connection_detect waits for one client's establish message at a
// time, so the wait is bounded; user_reconnect runs per user alongside everything else.
#include <server/Handshake.h>

#include <server/Limits.h>
#include <server/LobbySteps.h>
#include <server/Log.h>
#include <server/LoggedMessage.h>
#include <server/Protocol.h>
#include <server/Sender.h>
#include <server/Thread.h>

#include <protocol/Frame.h>
#include <protocol/Message.h>
#include <protocol/ServerMessages.h>
#include <protocol/VisibleText.h>

#include <net/Deadline.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

namespace
{
// The failure's entry and the drop under one hold of the lobby lock: a client that has seen the
// entry finds the slot free again, though other handshakes run beside this one.
template <typename... Parts>
void LogAndDrop(Lobby &lobby, int slot, std::uint64_t generation, const Parts &...entry)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
    Log(entry...);
    lobby.users.DropUser(slot, generation);
}

// Accepts the user's own connection, only from the host of its setup connection; none on
// failure or when the time is up.
net::SharedSocket AcceptOwnConnection(const net::SharedSocket &listener,
                                      const net::Address &setupPeer, net::Address &peer)
{
    const net::Deadline deadline(ReconnectTimeoutMs);
    for (;;)
    {
        const int left = deadline.LeftMs();
        if (left == 0)
            return nullptr;
        net::SharedSocket connection = net::Share(net::Accept(listener->Get(), &peer, left));
        if (!connection || peer.host == setupPeer.host)
            return connection;
    }
}
} // namespace

namespace
{
// Reads and checks the client's establish message, within its time limit and beside the other
// clients being set up; on success the user is counted and its handshake goes on in
// user_reconnect. The establish steps themselves take turns under the lobby lock.
void EstablishUser(Lobby &lobby, int slot, std::uint64_t generation,
                   const net::SharedSocket &connection)
{
    Log("we are waiting for the connection...\n");
    protocol::FrameReader reader;
    const protocol::ReadResult read = reader.Read(connection->Get(), EstablishTimeoutMs);
    if (read.status != protocol::ReadStatus::Message)
    {
        LogAndDrop(lobby, slot, generation, "got error on recv call  \n");
        return;
    }
    const std::string &message = read.message;
    const std::string logged = LoggedMessage(message);
    Log("reciving client response hooked up <", logged, ">\n");
    if (!protocol::Is(message, protocol::FROM_CLIENT, protocol::ESTABLISH_CONNECTION))
    {
        LogAndDrop(lobby, slot, generation, "Wrong Message! Expected 'Establish Connection' got <",
                   logged, ">\n");
        return;
    }
    Log("now receiving connection extablish <", logged, ">\n");

    std::lock_guard<std::mutex> hold(lobby.lock);
    if (lobby.users.users[static_cast<std::size_t>(slot)].generation != generation)
        return;
    EstablishUser(lobby.users, slot, message.substr(2));
    if (!StartThread([&lobby, slot, generation] { user_reconnect(lobby, slot, generation); }))
        lobby.users.DropUser(slot, generation);
}

// Whether one more client from this host may start its handshake: bounds on the setup
// connections being read, in all and per host, and on the users of the host that have not yet
// come to their own port. The caller holds the lobby lock.
bool MayStartHandshake(const UserTable &users, std::uint32_t host)
{
    return users.CountSetups(User::Setup::AwaitingEstablish, std::nullopt) < MaxPendingSetups &&
           users.CountSetups(User::Setup::AwaitingEstablish, host) < MaxPendingSetupsPerHost &&
           users.CountSetups(User::Setup::AwaitingOwnConnection, host) < MaxReconnectingPerHost;
}

// Gives the accepted client a slot whose own port is listening already, so that a quick client
// is never refused and a port that cannot be had is never announced: a slot whose port another
// program holds is passed over (and tried again for the next client). -1 when no slot can be
// had. The caller holds the lobby lock.
int AllocateListeningUser(UserTable &users, const net::SharedSocket &connection,
                          const net::Address &peer)
{
    // One socket, bound to each candidate port in turn.
    const net::SharedSocket listener = net::Share(net::OpenTcp());
    if (listener)
        net::AllowRebind(listener->Get());
    for (unsigned passOver = 0;;)
    {
        const int slot = users.AllocateUser(passOver);
        Log("the userID for this user is: ", slot, "\n");
        if (slot < 0)
            return -1;
        User &user = users.users[static_cast<std::size_t>(slot)];
        Log("launching thread for ", user.id, " and the ID I have is: ", slot, "\n");
        if (listener && net::Bind(listener->Get(), users.plan.Local(users.plan.TcpPort(slot))))
        {
            if (!net::Listen(listener->Get(), UserBacklog))
            {
                Log("Error:  Unable to listen on single users socket! <", slot, ">\n");
                users.DropUser(slot, user.generation);
                return -1;
            }
            user.listenSocket = listener;
            user.peerAddress = peer;
            user.tcpSocket = connection;
            return slot;
        }
        Log("Error:  Unable to bind socket to individual user! <", slot, ">\n");
        users.DropUser(slot, user.generation);
        // Without a socket (out of descriptors) no other port would do better.
        if (!listener)
            return -1;
        passOver |= 1u << slot;
    }
}
} // namespace

namespace
{
// A setup connection that came while its host was at one of the bounds: it waits, unread and
// without a slot, for its turn (a quick run of clients from one host is delayed, not refused),
// until its time limit.
struct WaitingSetup
{
    net::SharedSocket connection;
    net::Address peer;
    net::Deadline deadline{EstablishTimeoutMs};
};

// Allocates a slot for the connection and starts reading its establish message; a connection
// that gets no slot closes with nothing sent. The caller holds the lobby lock.
void StartHandshake(Lobby &lobby, const net::SharedSocket &connection, const net::Address &peer)
{
    const int slot = AllocateListeningUser(lobby.users, connection, peer);
    if (slot < 0)
        return;
    const std::uint64_t generation = lobby.users.users[static_cast<std::size_t>(slot)].generation;
    if (!StartThread([&lobby, slot, generation, connection]
                     { EstablishUser(lobby, slot, generation, connection); }))
        lobby.users.DropUser(slot, generation);
}

// Starts the waiting connections whose host is under the bounds again, oldest first, and closes
// those whose time is up.
void StartWaiting(Lobby &lobby, std::deque<WaitingSetup> &waiting)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
    for (auto it = waiting.begin(); it != waiting.end();)
    {
        if (it->deadline.LeftMs() == 0)
            Log("too many connections being set up from ", net::HostText(it->peer), ": closed\n");
        else if (MayStartHandshake(lobby.users, it->peer.host))
            StartHandshake(lobby, it->connection, it->peer);
        else
        {
            ++it;
            continue;
        }
        it = waiting.erase(it);
    }
}

// A new setup connection waits its turn, unless its host, or everyone, has too many waiting.
void AddWaiting(std::deque<WaitingSetup> &waiting, const net::SharedSocket &connection,
                const net::Address &peer)
{
    const auto sameHost = [&](const WaitingSetup &w) { return w.peer.host == peer.host; };
    if (waiting.size() >= static_cast<std::size_t>(MaxWaitingSetups) ||
        std::count_if(waiting.begin(), waiting.end(), sameHost) >= MaxWaitingSetupsPerHost)
    {
        Log("too many connections being set up from ", net::HostText(peer), ": closed\n");
        return; // the connection closes here, with nothing sent
    }
    waiting.push_back({connection, peer});
}
} // namespace

void connection_detect(Lobby &lobby, net::SharedSocket setupSocket)
{
    std::deque<WaitingSetup> waiting;
    for (;;)
    {
        // While connections wait, their turn is looked for now and then; otherwise the accept
        // waits for ever.
        if (!waiting.empty() && !net::WaitReadable(setupSocket->Get(), WaitingPollMs))
        {
            StartWaiting(lobby, waiting);
            continue;
        }
        net::Address peer;
        net::SharedSocket connection = net::Share(net::Accept(setupSocket->Get(), &peer, -1));
        if (!connection)
        {
            // Out of descriptors, say: the pending connections wait in the backlog meanwhile.
            Log("Error:  Unable to accept connection!\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(AcceptRetryMs));
            continue;
        }
        Log("detected connection..\n");
        AddWaiting(waiting, connection, peer);
        StartWaiting(lobby, waiting);
    }
}

namespace
{
struct Handshake
{
    int id = -1;
    int tcpPort = 0;
    std::string name;
    net::SharedSocket setupConnection;
    net::Address setupPeer;
    net::SharedSocket listener; // listening since the setup connection was accepted
};

// What user_reconnect needs from the record, copied under the lock; false for a dropped user.
bool ReadHandshake(Lobby &lobby, int slot, std::uint64_t generation, Handshake &handshake)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
    const User &user = lobby.users.users[static_cast<std::size_t>(slot)];
    if (user.generation != generation)
        return false;
    handshake.id = user.id;
    handshake.tcpPort = user.tcpPort;
    handshake.name = user.name;
    handshake.setupConnection = user.tcpSocket;
    handshake.setupPeer = user.peerAddress;
    handshake.listener = user.listenSocket;
    return handshake.listener != nullptr;
}

// The user's own connection takes the place of its setup connection, and its loop and sender
// start; false for a user dropped meanwhile.
bool StartServing(Lobby &lobby, int slot, std::uint64_t generation, const Handshake &handshake,
                  const net::SharedSocket &connection, const net::Address &peer)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
    User &user = lobby.users.users[static_cast<std::size_t>(slot)];
    if (user.generation != generation)
        return false;
    user.tcpSocket = connection;
    user.peerAddress = peer;
    user.setup = User::Setup::Connected;
    ShutDownIfCutOff(user, connection);
    UserQueues &queues = user.queues;
    const std::string name = handshake.name;
    if (!StartThread([&lobby, slot, generation, connection]
                     { user_run(lobby, slot, generation, connection); }) ||
        !StartThread([&queues, generation, name, connection]
                     { user_send(queues, generation, name, connection); }))
    {
        lobby.users.DropUser(slot, generation);
        return false;
    }
    return true;
}
} // namespace

void user_reconnect(Lobby &lobby, int slot, std::uint64_t generation)
{
    Handshake handshake;
    if (!ReadHandshake(lobby, slot, generation, handshake))
        return;
    const net::SharedSocket &listener = handshake.listener;

    const std::string message = protocol::ReconnectPortMessage(handshake.tcpPort, handshake.id);
    Log("sending the poor sucker this <", message, ">\n");
    protocol::SendFrame(handshake.setupConnection->Get(), message);
    Log("wainting for connection from userID: ", handshake.id, "\n");
    Log("Listining for reconnection to the final TCP socket!");

    net::Address peer;
    const net::SharedSocket connection = AcceptOwnConnection(listener, handshake.setupPeer, peer);
    if (!connection)
    {
        LogAndDrop(lobby, slot, generation, "Error:  Unable to accept users connection! <",
                   handshake.id, ">\n");
        return;
    }
    Log("All done connecting user ", handshake.id, protocol::VisibleText(handshake.name), "\n");
    StartServing(lobby, slot, generation, handshake, connection, peer);
    // The setup connection closes when the last reference to it, handshake's, goes here.
}
