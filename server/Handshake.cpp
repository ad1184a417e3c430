// The two-connection handshake. connection_detect waits for one client's establish message at a
// time, so the wait is bounded; user_reconnect runs per user alongside everything else.
#include <server/Handshake.h>

#include <server/Limits.h>
#include <server/LobbySteps.h>
#include <server/Log.h>
#include <server/Protocol.h>
#include <server/Sender.h>
#include <server/Thread.h>

#include <protocol/Frame.h>
#include <protocol/Message.h>
#include <protocol/ServerMessages.h>

#include <net/Deadline.h>

namespace
{
void Drop(Lobby &lobby, int slot, std::uint64_t generation)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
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
// Reads and checks the client's establish message; on success the user is counted and its
// handshake goes on in user_reconnect.
void EstablishUser(Lobby &lobby, int slot, std::uint64_t generation,
                   const net::SharedSocket &connection)
{
    Log("we are waiting for the connection...\n");
    protocol::FrameReader reader;
    const protocol::ReadResult read = reader.Read(connection->Get(), EstablishTimeoutMs);
    if (read.status != protocol::ReadStatus::Message)
    {
        Log("got error on recv call  \n");
        Drop(lobby, slot, generation);
        return;
    }
    const std::string &message = read.message;
    Log("reciving client response hooked up <", message, ">\n");
    if (!protocol::Is(message, protocol::FROM_CLIENT, protocol::ESTABLISH_CONNECTION))
    {
        Log("Wrong Message! Expected 'Establish Connection' got <", message, ">\n");
        Drop(lobby, slot, generation);
        return;
    }
    Log("now receiving connection extablish <", message, ">\n");

    std::lock_guard<std::mutex> hold(lobby.lock);
    if (lobby.users.users[static_cast<std::size_t>(slot)].generation != generation)
        return;
    EstablishUser(lobby.users, slot, message.substr(2));
    if (!StartThread([&lobby, slot, generation] { user_reconnect(lobby, slot, generation); }))
        lobby.users.DropUser(slot, generation);
}
} // namespace

void connection_detect(Lobby &lobby, net::SharedSocket setupSocket)
{
    for (;;)
    {
        net::Address peer;
        net::SharedSocket connection = net::Share(net::Accept(setupSocket->Get(), &peer, -1));
        if (!connection)
        {
            Log("Error:  Unable to accept connection!\n");
            return;
        }
        Log("detected connection..\n");
        int slot;
        std::uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> hold(lobby.lock);
            slot = lobby.users.AllocateUser();
            Log("the userID for this user is: ", slot, "\n");
            if (slot < 0)
                continue; // the connection closes here, with nothing sent
            User &user = lobby.users.users[static_cast<std::size_t>(slot)];
            generation = user.generation;
            Log("launching thread for ", user.id, " and the ID I have is: ", slot, "\n");
            user.peerAddress = peer;
            user.tcpSocket = connection;
        }
        EstablishUser(lobby, slot, generation, connection);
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
    return true;
}

// Binds and listens on the user's own port before the client is told it, so that a quick client
// is never refused and a port that cannot be had is never announced.
net::SharedSocket ListenOnOwnPort(Lobby &lobby, int slot, std::uint64_t generation,
                                  const Handshake &handshake)
{
    net::SharedSocket listener = net::Share(net::OpenTcp());
    if (listener)
        net::AllowRebind(listener->Get());
    if (!listener || !net::Bind(listener->Get(), lobby.users.plan.Local(handshake.tcpPort)))
    {
        Log("Error:  Unable to bind socket to individual user! <", handshake.id, ">\n");
        Drop(lobby, slot, generation);
        return nullptr;
    }
    if (!net::Listen(listener->Get(), UserBacklog))
    {
        Log("Error:  Unable to listen on single users socket! <", handshake.id, ">\n");
        Drop(lobby, slot, generation);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(lobby.lock);
    User &user = lobby.users.users[static_cast<std::size_t>(slot)];
    if (user.generation != generation)
        return nullptr;
    user.listenSocket = listener;
    ShutDownIfCutOff(user, listener);
    return listener;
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
    const net::SharedSocket listener = ListenOnOwnPort(lobby, slot, generation, handshake);
    if (!listener)
        return;

    const std::string message = protocol::ReconnectPortMessage(handshake.tcpPort, handshake.id);
    Log("sending the poor sucker this <", message, ">\n");
    protocol::SendFrame(handshake.setupConnection->Get(), message);
    Log("wainting for connection from userID: ", handshake.id, "\n");
    Log("Listining for reconnection to the final TCP socket!");

    net::Address peer;
    const net::SharedSocket connection = AcceptOwnConnection(listener, handshake.setupPeer, peer);
    if (!connection)
    {
        Log("Error:  Unable to accept users connection! <", handshake.id, ">\n");
        Drop(lobby, slot, generation);
        return;
    }
    Log("All done connecting user ", handshake.id, handshake.name, "\n");
    StartServing(lobby, slot, generation, handshake, connection, peer);
    // The setup connection closes when the last reference to it, handshake's, goes here.
}
