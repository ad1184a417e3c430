// Children of the load tool, their watchdog, and the lobby steps of its users.
#include "LoadTargets.h"

#include <ProcessProbe.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int StartUpMs = 10000;
constexpr int ReplyMs = 5000;

// The Targets running now, for the watchdog: each is the leader of its own process group.
std::array<std::atomic<pid_t>, 4> running{-1, -1, -1, -1};

template <typename Kind> bool IsA(const lobby::Event &event)
{
    return std::holds_alternative<Kind>(event);
}
} // namespace

bool Target::Start(const std::vector<std::string> &command, bool withInput, const std::string &up)
{
    std::string error;
    if (!process.Start(command, withInput, error) || !process.WaitForOutput(up, StartUpMs))
    {
        std::printf("cannot start %s: %s%s%s\n", command[0].c_str(), error.c_str(),
                    process.Output().c_str(), process.ErrorOutput().c_str());
        return false;
    }
    pid = NewestChild();
    for (std::atomic<pid_t> &entry : running)
    {
        pid_t free = -1;
        if (entry.compare_exchange_strong(free, pid))
            break;
    }
    return pid > 0;
}

Target::~Target()
{
    for (std::atomic<pid_t> &entry : running)
    {
        pid_t mine = pid;
        entry.compare_exchange_strong(mine, -1);
    }
    process.Stop();
}

void StartWatchdog(unsigned seconds)
{
    std::thread(
        [seconds]
        {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            std::fprintf(stderr, "still running after %u s, giving up\n", seconds);
            for (const std::atomic<pid_t> &entry : running)
                if (entry > 0)
                    kill(-entry, SIGKILL);
            _exit(1);
        })
        .detach();
}

Users ConnectUsers(int count, const std::string &prefix, const lobby::ClientOptions &options)
{
    Users users;
    for (int i = 0; i < count; ++i)
    {
        auto user = std::make_unique<lobby::LobbyClient>(options);
        if (!user->Connect(prefix + std::to_string(i)))
        {
            std::printf("user %d cannot connect: %s\n", i, user->Error().c_str());
            return {};
        }
        users.push_back(std::move(user));
    }
    return users;
}

bool AwaitEvent(lobby::LobbyClient &user, const std::function<bool(const lobby::Event &)> &test)
{
    for (;;)
    {
        const lobby::EventResult next = user.NextEvent(ReplyMs);
        if (next.status != lobby::ReadStatus::Message)
            return false;
        if (test(next.event))
            return true;
    }
}

bool StartGame(const Users &users)
{
    lobby::LobbyClient &creator = *users.front();
    // The game list reply shows that the create has been handled before anyone joins.
    if (!creator.CreateGame("load", "arena", static_cast<int>(users.size())) ||
        !creator.RequestGameList() || !AwaitEvent(creator, IsA<lobby::GameListEntry>))
        return false;
    for (std::size_t i = 1; i < users.size(); ++i)
        if (!users[i]->JoinGame(0) || !AwaitEvent(*users[i], IsA<lobby::JoinAccepted>))
            return false;
    for (const auto &user : users)
        if (!user->OpenUdp() || !user->Ready("ready"))
            return false;
    for (const auto &user : users)
    {
        if (!AwaitEvent(*user, IsA<lobby::GameStart>))
            return false;
        for (std::size_t i = 0; i < users.size(); ++i)
            if (!AwaitEvent(*user, IsA<lobby::PlayerInfo>))
                return false;
    }
    return true;
}
