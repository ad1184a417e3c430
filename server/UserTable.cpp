// The user table: slot allocation, the drop of a user, the user list and lobby broadcasts.
#include <server/UserTable.h>

#include <server/GameTable.h>
#include <server/Limits.h>
#include <server/Log.h>

#include <sstream>

UserTable::UserTable(int capacity, PortPlan plan)
    : capacity(capacity), plan(plan), users(static_cast<std::size_t>(capacity))
{
    for (int slot = 0; slot < capacity; ++slot)
        users[static_cast<std::size_t>(slot)].id = slot;
}

int UserTable::AllocateUser()
{
    if (total >= capacity)
        return -1;
    for (int slot = 0; slot < capacity; ++slot)
    {
        User &user = users[static_cast<std::size_t>(slot)];
        if (user.inUse)
            continue;
        user.inTransition = true;
        user.inUse = true;
        user.id = slot;
        user.udpPort = plan.UdpPort(slot);
        user.cutOff = false;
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
            list << "ID: " << user.id << "   Name: " << user.name << "\n";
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

void QueueText(User &user, const std::string &text)
{
    if (user.queues.QueueText(text))
        return;
    user.cutOff = true;
    ShutDownIfCutOff(user, user.tcpSocket);
    ShutDownIfCutOff(user, user.listenSocket);
}

void ShutDownIfCutOff(const User &user, const net::SharedSocket &connection)
{
    if (user.cutOff && connection)
        connection->Shutdown();
}
