// The lobby server: opens the setup port, starts the accept thread and prints the user list
// whenever the number of users has changed. It runs until its process is ended.
#include <net/Net.h>
#include <net/Socket.h>
#include <server/Handshake.h>
#include <server/Limits.h>
#include <server/Lobby.h>
#include <server/Log.h>
#include <server/Thread.h>

#include <chrono>
#include <thread>

namespace
{
// The sockets layer and the listening setup socket; none, after logging why, on failure.
net::SharedSocket StartListener()
{
    switch (net::Start())
    {
    case net::StartResult::Unavailable:
        Log("Error:  You need WinSock 2.2!\n");
        return nullptr;
    case net::StartResult::WrongVersion:
        Log("Error:  Wrong WinSock version!\n");
        return nullptr;
    case net::StartResult::Started:
        break;
    }
    net::SharedSocket setupSocket = net::Share(net::OpenTcp());
    if (setupSocket)
        net::AllowRebind(setupSocket->Get());
    if (!setupSocket || !net::Bind(setupSocket->Get(), net::AnyInterface(SetupPort)))
    {
        Log("Error:  Unable to bind socket for connection setup!\n");
        setupSocket.reset();
        net::Cleanup();
        return nullptr;
    }
    if (!net::Listen(setupSocket->Get(), SetupBacklog))
    {
        Log("Error:  Unable to listen on connection setup socket!\n");
        setupSocket.reset();
        net::Cleanup();
        return nullptr;
    }
    return setupSocket;
}

int UserCount(Lobby &lobby)
{
    std::lock_guard<std::mutex> hold(lobby.lock);
    return lobby.users.total;
}
} // namespace

int main()
{
    Log("Initializing socket connection: ports# <", SetupPort, "> connection setup\n");
    const net::SharedSocket setupSocket = StartListener();
    if (!setupSocket)
        return 1;
    Log("done.\n");

    // Lives until the process ends: detached threads use it to the last moment.
    static Lobby lobby;
    if (!StartThread([setupSocket] { connection_detect(lobby, setupSocket); }))
    {
        Log("Error: could not start connection_detect thread.\n");
        return 1;
    }

    int printed = 0;
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        if (UserCount(lobby) != printed)
        {
            std::lock_guard<std::mutex> hold(lobby.lock);
            printed = lobby.users.PrintUserList();
        }
    }
}
