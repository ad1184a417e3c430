// The sender and the UDP receiver. Neither holds a lock while it waits on a socket; the sender
// takes only its user's queue lock, the receiver the lobby lock for each datagram it relays.
#include <server/Sender.h>

#include <server/Limits.h>
#include <server/Log.h>

void user_send(UserQueues &queues, std::uint64_t generation, std::string name,
               SharedSocket connection)
{
    for (;;)
    {
        // A fresh pass each time, so that no socket is held while the sender waits.
        UserQueues::Pass pass;
        if (!queues.NextPass(generation, pass))
            return;
        if (pass.text)
        {
            Log(name, " is sent the following<", *pass.text, ">\n");
            Net::Send(connection->Get(), pass.text->c_str(),
                      static_cast<int>(pass.text->size() + 1));
        }
        if (pass.datagram && pass.udpSocket)
            Net::SendTo(pass.udpSocket->Get(), pass.datagram->data(), DatagramSize,
                        pass.udpPeerAddress);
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
void Relay(Lobby &lobby, int id, std::uint64_t generation, const Datagram &datagram,
           const Net::Address &from)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
    User &user = lobby.users.users[static_cast<std::size_t>(id)];
    if (user.generation != generation)
        return;
    user.queues.SetUdpPeerAddress(from);
    if (user.game == nullptr)
        return;
    user.game->RelayDatagram(datagram, id);
    user.queues.SetUdpActive(true);
}
} // namespace

void udp_receive(Lobby &lobby, int id, std::uint64_t generation, SharedSocket udpSocket,
                 Net::Address peer)
{
    for (;;)
    {
        // A fresh buffer each time: a short datagram is relayed padded with zeros.
        Datagram datagram{};
        Net::Address from;
        const int received =
            Net::ReceiveFrom(udpSocket->Get(), datagram.data(), DatagramSize, &from);
        const int error = Net::LastError();
        // A shut-down socket and an empty datagram both read as 0 on POSIX; the drop tells them
        // apart. An empty datagram counts as a short one.
        if (received < 0 || (received == 0 && IsDropped(lobby, id, generation)))
        {
            Log("this is what we got in the UDP thing ", error, "\n");
            return;
        }
        if (received > DatagramSize || from.host != peer.host)
            continue;
        Relay(lobby, id, generation, datagram, from);
    }
}
