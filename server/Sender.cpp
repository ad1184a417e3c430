// The sender and the UDP receiver. Neither holds a lock while it waits on a socket or sends; the
// sender takes only its user's queue lock. The receiver takes the lobby lock for each datagram
// it relays, to learn its recipients and put its copies in order, and lets it go before it sends
// the copies that may go at once.
#include <server/Sender.h>

#include <server/Limits.h>
#include <server/LobbySteps.h>
#include <server/Log.h>
#include <server/LoggedMessage.h>

#include <protocol/Frame.h>
#include <protocol/VisibleText.h>

void user_send(UserQueues &queues, std::uint64_t generation, std::string name,
               net::SharedSocket connection)
{
    const std::string logName = protocol::VisibleText(name);
    for (;;)
    {
        // A fresh pass each time, so that no socket is held while the sender waits.
        UserQueues::Pass pass;
        if (!queues.NextPass(generation, pass))
            return;
        if (pass.text)
        {
            Log(logName, " is sent the following<", LoggedMessage(*pass.text), ">\n");
            protocol::SendFrame(connection->Get(), *pass.text);
        }
        if (pass.datagram)
            queues.SendDatagram(*pass.datagram, generation);
    }
}

namespace
{
bool IsDropped(Lobby &lobby, int id, std::uint64_t generation)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
    return lobby.users.users[static_cast<std::size_t>(id)].generation != generation;
}

// Relays one datagram for the player, unless it has been dropped meanwhile.
void Relay(Lobby &lobby, int id, std::uint64_t generation, const Datagram &datagram, int received,
           const net::Address &from)
{
    DatagramSends sends;
    {
        std::lock_guard<std::mutex> hold(lobby.lock);
        User &user = lobby.users.users[static_cast<std::size_t>(id)];
        if (user.generation != generation)
            return;
        sends = RelayToRecipients(AcceptDatagram(user, received, from), datagram);
    }
    SendRelayed(sends);
}
} // namespace

void udp_receive(Lobby &lobby, int id, std::uint64_t generation, net::SharedSocket udpSocket,
                 net::Address peer)
{
    for (;;)
    {
        // A fresh buffer each time: a short datagram is relayed padded with zeros.
        Datagram datagram{};
        net::Address from;
        const int received = net::ReceiveFrom(udpSocket->Get(), datagram.data(),
                                              static_cast<int>(DatagramSize), &from);
        const int error = net::LastError();
        // A shut-down socket and an empty datagram both read as 0 on POSIX; the drop tells them
        // apart. An empty datagram counts as a short one.
        if (received < 0 || (received == 0 && IsDropped(lobby, id, generation)))
        {
            Log("this is what we got in the UDP thing ", error, "\n");
            return;
        }
        if (from.host != peer.host)
            continue;
        Relay(lobby, id, generation, datagram, received, from);
    }
}
