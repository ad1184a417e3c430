// The lobby server: opens the setup port, starts the accept thread and prints the user list
// whenever the number of users has changed; once a second it also cuts off readers that have
// stopped. It runs until its process is ended.
#include <net/Net.h>
#include <net/Socket.h>
#include <server/CommandLine.h>
#include <server/Handshake.h>
#include <server/Limits.h>
#include <server/Lobby.h>
#include <server/Log.h>
#include <server/Thread.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
// The sockets layer and the listening setup socket; none, after logging why, on failure.
net::SharedSocket StartListener(const PortPlan &plan)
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
    if (!setupSocket || !net::Bind(setupSocket->Get(), plan.Local(plan.setupPort)))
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

// Exit statuses besides running for ever.
constexpr int ExitDone = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
} // namespace

int main(int argc, char **argv)
{
    PortPlan plan;
    std::string error;
    switch (ParseCommandLine(argc, argv, plan, error))
    {
    case CommandLineAction::Help:
        std::printf("%s\n\n%s", Usage(), ServerOptionsHelp());
        return ExitDone;
    case CommandLineAction::Version:
        std::printf("server %s\n", GAMEKIT_VERSION);
        return ExitDone;
    case CommandLineAction::Usage:
        std::fprintf(stderr, "server: %s\n%s\n", error.c_str(), Usage());
        return ExitUsage;
    case CommandLineAction::Run:
        break;
    }

    Log("Initializing socket connection: ports# <", plan.setupPort, "> connection setup\n");
    const net::SharedSocket setupSocket = StartListener(plan);
    if (!setupSocket)
    {
        FlushLog();
        return ExitFailure;
    }
    Log("done.\n");

    // Lives until the process ends: detached threads use it to the last moment.
    static Lobby lobby(plan);
    if (!StartThread([setupSocket] { connection_detect(lobby, setupSocket); }))
    {
        Log("Error: could not start connection_detect thread.\n");
        FlushLog();
        return ExitFailure;
    }

    int printed = 0;
    for (;;)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        {
            std::lock_guard<std::mutex> hold(lobby.lock);
            lobby.users.CutOffStalledReaders();
        }
        if (UserCount(lobby) != printed)
        {
            std::lock_guard<std::mutex> hold(lobby.lock);
            printed = lobby.users.PrintUserList();
        }
    }
}
