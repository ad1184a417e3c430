// The user table: slot allocation, the drop of a user, the user list and lobby broadcasts.
#include <server/UserTable.h>

#include <server/GameTable.h>
#include <server/Limits.h>
#include <server/Log.h>

#include <protocol/VisibleText.h>

#include <chrono>
#include <sstream>

UserTable::UserTable(int capacity, PortPlan plan)
    : capacity(capacity), plan(plan), users(static_cast<std::size_t>(capacity))
{
    for (int slot = 0; slot < capacity; ++slot)
        users[static_cast<std::size_t>(slot)].id = slot;
}

int UserTable::AllocateUser(unsigned passOver)
{
    if (total >= capacity)
        return -1;
    for (int slot = 0; slot < capacity; ++slot)
    {
        User &user = users[static_cast<std::size_t>(slot)];
        if (user.inUse || (passOver & (1u << slot)) != 0)
            continue;
        user.inTransition = true;
        user.inUse = true;
        user.id = slot;
        user.udpPort = plan.UdpPort(slot);
        user.cutOff = false;
        user.setup = User::Setup::AwaitingEstablish;
        user.chatRate.Reset(ChatRate::Clock::now());
        ++user.generation;
        user.queues.Open(user.generation);
        return slot;
    }
    return -1;
}

namespace
{
void ShutDownAndRelease(net::SharedSocket &socket)
{
    if (socket)
        socket->Shutdown();
    socket.reset();
}
} // namespace

bool UserTable::DropUser(int slot, std::uint64_t userGeneration)
{
    User &user = users[static_cast<std::size_t>(slot)];
    if (!user.inUse || user.generation != userGeneration)
        return true;
    const bool counted = !user.inTransition;
    user.inUse = false;
    user.inTransition = true;
    ++user.generation;
    if (user.state != User::InLobby && user.game != nullptr)
        user.game->RemoveUser(user.id);
    // The sender ends at its next pass; threads blocked on a socket wake up when it is shut down,
    // and each closes it by letting go of its reference.
    user.queues.Close();
    ShutDownAndRelease(user.tcpSocket);
    ShutDownAndRelease(user.udpSocket);
    ShutDownAndRelease(user.listenSocket);
    if (counted)
        --total;
    Log("the user has been dropped\n");
    user.inTransition = false;
    return true;
}

int UserTable::PrintUserList() const
{
    std::ostringstream list;
    list << "\n___________________\n-    User List    -\n-------------------\n";
    for (const User &user : users)
        if (user.inUse && !user.inTransition)
            list << "ID: " << user.id << "   Name: " << protocol::VisibleText(user.name) << "\n";
    list << "total = " << total << "\n";
    WriteLogEntry(list.str());
    return total;
}

void UserTable::BroadcastToLobby(const std::string &text)
{
    for (User &user : users)
        if (user.inUse && !user.inTransition && user.state == User::InLobby)
            QueueText(user, text);
}

int UserTable::CountSetups(User::Setup stage, const std::optional<std::uint32_t> &host) const
{
    int count = 0;
    for (const User &user : users)
        if (user.inUse && user.setup == stage && (!host || user.peerAddress.host == *host))
            ++count;
    return count;
}

void UserTable::CutOffStalledReaders()
{
    const auto now = std::chrono::steady_clock::now();
    for (User &user : users)
        if (user.inUse && !user.cutOff && user.queues.Stalled(now))
            CutOff(user);
}

void QueueText(User &user, const std::string &text)
{
    // A full backlog drops the text: the user goes on reading what it has, or, if it has
    // stopped, is cut off by CutOffStalledReaders.
    user.queues.QueueText(text);
}

void CutOff(User &user)
{
    user.cutOff = true;
    // Its sender ends and its message loop stops waiting for room: the loop then ends in the
    // drop, without reading the requests still buffered for it.
    user.queues.Close();
    ShutDownIfCutOff(user, user.tcpSocket);
    ShutDownIfCutOff(user, user.listenSocket);
}

void ShutDownIfCutOff(const User &user, const net::SharedSocket &connection)
{
    if (user.cutOff && connection)
        connection->Shutdown();
}
