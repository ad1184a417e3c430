// The lobby server under load, beside the least a relay can do. It starts the reference relay
// and then the server of this build tree, puts N players in one game and relays stamped 12-byte
// datagrams through each, first at a game's rate and then flat out; it then measures the
// server's chat round trip and its idle CPU with ten connected users, and its memory with ten
// players whose every queue is at its bound. Figures are printed, never judged by an exit code.
//
//   bench-relay-load [--players N] [--seconds S] [--rate R]
#include "DatagramTraffic.h"

#include <ChildProcess.h>
#include <ProcessProbe.h>
#include <client/LobbyClient.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using lobby::LobbyClient;
using std::chrono::milliseconds;

constexpr int StartUpMs = 10000;
constexpr int ReplyMs = 5000;
constexpr auto WarmUp = milliseconds(300);
constexpr int ChatRounds = 500;
constexpr int IdleSeconds = 10;
constexpr int LobbyUsers = 10;
constexpr int UdpReceiveBuffer = 1 << 20;
// Nothing here may take longer; past it the children are killed and the tool ends.
constexpr unsigned LongestRunSeconds = 300;

// Bounds of the server, for the memory run.
constexpr long TextBacklogBytes = 262144;
constexpr int DatagramBacklog = 1024;
constexpr long MemoryTargetKiB = 32 * 1024;

struct Options
{
    int players = 10;
    milliseconds duration{3000};
    double rate = 60;
};

std::atomic<pid_t> runningChild{-1};

// The last word on time: a run that hangs is ended with everything it started.
void StartWatchdog()
{
    std::thread(
        []
        {
            std::this_thread::sleep_for(std::chrono::seconds(LongestRunSeconds));
            std::fprintf(stderr, "bench-relay-load: still running after %u s, giving up\n",
                         LongestRunSeconds);
            if (runningChild > 0)
                kill(-runningChild, SIGKILL);
            _exit(1);
        })
        .detach();
}

// A child program (the relay or the server) that is up once its output says so.
class Target
{
public:
    bool Start(const std::vector<std::string> &command, bool withInput, const std::string &up)
    {
        std::string error;
        if (!process.Start(command, withInput, error) || !process.WaitForOutput(up, StartUpMs))
        {
            std::printf("cannot start %s: %s%s%s\n", command[0].c_str(), error.c_str(),
                        process.Output().c_str(), process.ErrorOutput().c_str());
            return false;
        }
        pid = NewestChild();
        runningChild = pid;
        return pid > 0;
    }
    ~Target()
    {
        runningChild = -1;
        process.Stop();
    }

    ChildProcess process;
    pid_t pid = -1;
};

lobby::ClientOptions UserOptions()
{
    lobby::ClientOptions options;
    options.udpReceiveBuffer = UdpReceiveBuffer;
    return options;
}

std::vector<std::unique_ptr<LobbyClient>> ConnectUsers(int count, const std::string &prefix,
                                                       const lobby::ClientOptions &options)
{
    std::vector<std::unique_ptr<LobbyClient>> users;
    for (int i = 0; i < count; ++i)
    {
        auto user = std::make_unique<LobbyClient>(options);
        if (!user->Connect(prefix + std::to_string(i)))
        {
            std::printf("user %d cannot connect: %s\n", i, user->Error().c_str());
            return {};
        }
        users.push_back(std::move(user));
    }
    return users;
}

// Reads events until one satisfies the test; false on a time-out or a lost connection.
template <typename Test> bool AwaitEvent(LobbyClient &user, Test test)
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

template <typename Kind> bool AwaitEventOf(LobbyClient &user)
{
    return AwaitEvent(user, [](const lobby::Event &event)
                      { return std::holds_alternative<Kind>(event); });
}

// Every user in game 0 (the first creates it), every one ready and told of every player, each
// with its datagram socket open.
bool StartGame(const std::vector<std::unique_ptr<LobbyClient>> &users)
{
    LobbyClient &creator = *users.front();
    // The game list reply shows that the create has been handled before anyone joins.
    if (!creator.CreateGame("load", "arena", static_cast<int>(users.size())) ||
        !creator.RequestGameList() || !AwaitEventOf<lobby::GameListEntry>(creator))
        return false;
    for (std::size_t i = 1; i < users.size(); ++i)
        if (!users[i]->JoinGame(0) || !AwaitEventOf<lobby::JoinAccepted>(*users[i]))
            return false;
    for (const auto &user : users)
        if (!user->OpenUdp() || !user->Ready("ready"))
            return false;
    for (const auto &user : users)
    {
        if (!AwaitEventOf<lobby::GameStart>(*user))
            return false;
        for (std::size_t i = 0; i < users.size(); ++i)
            if (!AwaitEventOf<lobby::PlayerInfo>(*user))
                return false;
    }
    return true;
}

struct RelayFigures
{
    bool measured = false;
    TrafficResult paced;
    TrafficResult flatOut;
};

RelayFigures Measure(const std::vector<DatagramPort> &ports, const Options &options)
{
    RelayFigures figures;
    // The first datagram of each player tells the relay where that player is.
    RunTraffic(ports, 1, options.rate, WarmUp);
    figures.paced = RunTraffic(ports, 2, options.rate, options.duration);
    figures.flatOut = RunTraffic(ports, 3, 0, options.duration);
    figures.measured = true;
    return figures;
}

RelayFigures MeasureReference(const Options &options)
{
    Target relay;
    if (!relay.Start({REFERENCE_RELAY_PROGRAM, std::to_string(options.players)}, true, "ready\n"))
        return {};
    std::vector<lobby::Socket> sockets;
    std::vector<DatagramPort> ports;
    for (int i = 0; i < options.players; ++i)
    {
        std::string error;
        sockets.push_back(lobby::Socket::BindUdp("", UdpReceiveBuffer, error));
        if (!sockets.back().IsOpen())
        {
            std::printf("reference player %d: %s\n", i, error.c_str());
            return {};
        }
    }
    for (int i = 0; i < options.players; ++i)
    {
        lobby::Socket &socket = sockets[static_cast<std::size_t>(i)];
        const lobby::Endpoint relayPort{"127.0.0.1", lobby::UdpPortBase + i};
        ports.push_back({[&socket, relayPort](std::string_view datagram)
                         { return socket.SendTo(datagram, relayPort); },
                         [&socket](std::string &datagram, int timeoutMs)
                         {
                             char buffer[64];
                             const lobby::IoResult got =
                                 socket.ReceiveFrom(buffer, sizeof buffer, timeoutMs, nullptr);
                             if (got.status != lobby::IoStatus::Ok)
                                 return got.status == lobby::IoStatus::Timeout
                                            ? lobby::ReadStatus::Timeout
                                            : lobby::ReadStatus::Closed;
                             datagram.assign(buffer, got.bytes);
                             return lobby::ReadStatus::Message;
                         }});
    }
    return Measure(ports, options);
}

RelayFigures MeasureServer(const Options &options)
{
    Target server;
    if (!server.Start({SERVER_PROGRAM}, false, "done.\n"))
        return {};
    const auto users = ConnectUsers(options.players, "player", UserOptions());
    if (users.empty() || !StartGame(users))
    {
        std::printf("the server did not start the game\n");
        return {};
    }
    std::vector<DatagramPort> ports;
    for (const auto &user : users)
    {
        LobbyClient *client = user.get();
        ports.push_back({[client](std::string_view datagram)
                         { return client->SendDatagram(datagram); },
                         [client](std::string &datagram, int timeoutMs)
                         { return client->ReceiveDatagram(datagram, timeoutMs); }});
    }
    return Measure(ports, options);
}

struct LobbyFigures
{
    bool measured = false;
    LatencySummary chat;
    long idleTicks = 0;
    double idleCorePercent = 0;
};

// The chat round trip of one user in a lobby of ten, and the server's CPU time while they idle.
LobbyFigures MeasureLobby()
{
    LobbyFigures figures;
    Target server;
    if (!server.Start({SERVER_PROGRAM}, false, "done.\n"))
        return figures;
    const auto users = ConnectUsers(LobbyUsers, "user", UserOptions());
    if (users.empty())
        return figures;
    std::vector<std::int64_t> roundTrips;
    for (int round = 0; round < ChatRounds; ++round)
    {
        const std::string text = "ping " + std::to_string(round);
        const auto sent = std::chrono::steady_clock::now();
        if (!users[0]->SendChat(text))
            return figures;
        if (!AwaitEvent(*users[0], [&](const lobby::Event &event)
                        {
                            const auto *chat = std::get_if<lobby::Chat>(&event);
                            return chat != nullptr && chat->text == text;
                        }))
            return figures;
        roundTrips.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - sent)
                                 .count());
    }
    figures.chat = Summarise(roundTrips);

    std::this_thread::sleep_for(std::chrono::seconds(1)); // the chat's last log entries
    const long before = CpuTicks(server.pid);
    std::this_thread::sleep_for(std::chrono::seconds(IdleSeconds));
    figures.idleTicks = CpuTicks(server.pid) - before;
    figures.idleCorePercent = 100.0 * static_cast<double>(figures.idleTicks) /
                              static_cast<double>(IdleSeconds * sysconf(_SC_CLK_TCK));
    figures.measured = before >= 0;
    return figures;
}

struct MemoryFigures
{
    bool measured = false;
    MemoryUse idle;
    MemoryUse full;
    long leastBacklogBytes = 0; // of the ten text backlogs
};

// Occurrences of one entry in the server's growing log, each counted once.
class LogCounter
{
public:
    explicit LogCounter(std::string entry) : entry(std::move(entry)) {}
    long Count(const std::string &log)
    {
        for (std::size_t at = log.find(entry, from); at != std::string::npos;
             at = log.find(entry, from))
        {
            ++count;
            from = at + entry.size();
        }
        if (log.size() >= entry.size())
            from = std::max(from, log.size() - entry.size() + 1);
        return count;
    }

private:
    std::string entry;
    std::size_t from = 0;
    long count = 0;
};

// Ten players in one game who never read their connection, their text backlogs filled to the
// bound and their datagram queues full. The backlog is told from the log: what a sender has
// taken off its queue, it has logged.
class QueueFiller
{
public:
    QueueFiller(Target &server, const std::vector<std::unique_ptr<LobbyClient>> &users)
        : server(server), users(users), chatsHandled("I got this: " + FillChat.substr(0, 2)),
          refusalsHandled("the user was refused for game 0\n")
    {
        for (std::size_t i = 0; i < users.size(); ++i)
        {
            const std::string sent = "m" + std::to_string(i) + " is sent the following<";
            players.push_back({LogCounter(sent + FillChat.substr(0, 2)),
                               LogCounter(sent + Refusal + ">\n")});
        }
    }

    // Long chats to everyone until every sender is stuck in a send: every socket buffer on the
    // way is full, and from then on what is queued stays queued. Large batches until a first
    // sender is stuck, then one chat at a time, so that few chats wait in any queue.
    bool StopEverySender()
    {
        while (Stuck() < users.size())
        {
            const long batch = Stuck() == 0 ? ChatsPerBatch : 1;
            if (chats >= MostFillChats || !SendBatch(*users[0], FillChat, batch))
                return false;
            chats += batch;
            if (!server.process.WaitUntil([&](const std::string &log)
                                          { return chatsHandled.Count(log) >= chats; },
                                          FillWaitMs))
                return false;
            std::this_thread::sleep_for(SendersSettle); // a sender that can send has sent
            Refresh();
        }
        return true;
    }

    // Each player's datagrams go into the other players' queues, which no sender empties now.
    void FillDatagramQueues()
    {
        for (int round = 0; round < DatagramBacklog / (LobbyUsers - 1) + 2; ++round)
        {
            for (const auto &user : users)
                user->SendDatagram("stuck");
            std::this_thread::sleep_for(milliseconds(1));
        }
    }

    // Refusals of joins, the smallest replies there are, up to the bound. A receive window this
    // small still lets a little through now and then, so the backlog is topped up again.
    bool FillTextBacklogs()
    {
        for (int round = 0; round < TopUpRounds; ++round)
        {
            Refresh();
            for (std::size_t i = 0; i < users.size(); ++i)
            {
                const long count = (TextBacklogBytes - Backlog(i)) / RefusalBytes;
                if (!SendBatch(*users[i], JoinRequest, count))
                    return false;
                players[i].refusalsSent += count;
                refusals += count;
            }
            if (!server.process.WaitUntil([&](const std::string &log)
                                          { return refusalsHandled.Count(log) >= refusals; },
                                          FillWaitMs))
                return false;
            std::this_thread::sleep_for(SendersSettle);
        }
        Refresh();
        return true;
    }

    long LeastBacklog() const
    {
        long least = TextBacklogBytes;
        for (std::size_t i = 0; i < users.size(); ++i)
            least = std::min(least, Backlog(i));
        return least;
    }

private:
    struct Player
    {
        LogCounter chatsTaken;
        LogCounter refusalsTaken;
        long chatsTakenCount = 0;
        long refusalsTakenCount = 0;
        long refusalsSent = 0;
    };

    static bool SendBatch(LobbyClient &user, const std::string &message, long count)
    {
        std::string batch;
        for (long i = 0; i < count; ++i)
            batch += message + '\0';
        return user.SendRaw(batch);
    }

    void Refresh()
    {
        server.process.WaitUntil(
            [&](const std::string &log)
            {
                for (Player &player : players)
                {
                    player.chatsTakenCount = player.chatsTaken.Count(log);
                    player.refusalsTakenCount = player.refusalsTaken.Count(log);
                }
                return true;
            },
            0);
    }

    std::size_t Stuck() const
    {
        std::size_t stuck = 0;
        for (const Player &player : players)
            stuck += player.chatsTakenCount < chats ? 1 : 0;
        return stuck;
    }

    long Backlog(std::size_t i) const
    {
        const Player &player = players[i];
        return (chats - player.chatsTakenCount) * static_cast<long>(FillChat.size() + 1) +
               (player.refusalsSent - player.refusalsTakenCount) * RefusalBytes;
    }

    // The smallest reply a player can make the server queue: the refusal of a join (02 06 6E and
    // its terminator), to the one who asked; JOIN_GAME for game 0 is the header alone.
    static constexpr long RefusalBytes = 4;
    inline static const std::string Refusal = "\x02\x06n";
    inline static const std::string JoinRequest = "\x01\x06";
    // The longest chat: it reaches every player of the game.
    inline static const std::string FillChat =
        "\x01\x0d" + std::string(lobby::MaxMessageLength - 2, 'f');
    static constexpr long ChatsPerBatch = 16;
    static constexpr long MostFillChats = 8192; // 32 MiB for each player
    static constexpr int FillWaitMs = 60000;
    static constexpr int TopUpRounds = 3;
    static constexpr milliseconds SendersSettle{100};

    Target &server;
    const std::vector<std::unique_ptr<LobbyClient>> &users;
    LogCounter chatsHandled;
    LogCounter refusalsHandled;
    std::vector<Player> players;
    long chats = 0;
    long refusals = 0;
};

MemoryFigures MeasureMemory()
{
    MemoryFigures figures;
    Target server;
    if (!server.Start({SERVER_PROGRAM}, false, "done.\n"))
        return figures;
    figures.idle = Memory(server.pid);
    lobby::ClientOptions sleepy = UserOptions();
    sleepy.tcpReceiveBuffer = 1; // the kernel's minimum
    const auto users = ConnectUsers(LobbyUsers, "m", sleepy);
    if (users.empty() || !StartGame(users))
        return figures;
    QueueFiller filler(server, users);
    if (!filler.StopEverySender())
    {
        std::printf("memory: the senders did not come to a stop\n");
        return figures;
    }
    filler.FillDatagramQueues();
    if (!filler.FillTextBacklogs())
        return figures;
    if (server.process.Output().find("the user has been dropped") != std::string::npos)
    {
        std::printf("memory: a player was cut off before its backlog was full\n");
        return figures;
    }
    figures.full = Memory(server.pid);
    figures.leastBacklogBytes = filler.LeastBacklog();
    figures.measured = true;
    return figures;
}

double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

double LossPercent(const TrafficResult &result)
{
    if (result.expected == 0)
        return 0;
    return 100.0 * static_cast<double>(result.expected - std::min(result.expected, result.received)) /
           static_cast<double>(result.expected);
}

double RelayedPerSecond(const TrafficResult &result)
{
    return static_cast<double>(result.received) / result.seconds;
}

void PrintRow(const char *relay, const char *load, const TrafficResult &result)
{
    const LatencySummary latency = Summarise(result.latenciesNs);
    std::printf("  %-10s %-14s %9.1f %9.1f %10.1f %12.0f %8.3f%%\n", relay, load, latency.p50Us,
                latency.p99Us, latency.maxUs, RelayedPerSecond(result), LossPercent(result));
}

void PrintRelays(const RelayFigures &reference, const RelayFigures &server, const Options &options)
{
    std::printf("relay load: %d players in one game, 12-byte datagrams, %.1f s per run\n",
                options.players, static_cast<double>(options.duration.count()) / 1000.0);
    std::printf("  %-10s %-14s %9s %9s %10s %12s %9s\n", "relay", "load", "p50 us", "p99 us",
                "max us", "relayed/s", "loss");
    char paced[32];
    std::snprintf(paced, sizeof paced, "%.0f/s/player", options.rate);
    for (const auto &[name, figures] : {std::pair{"reference", &reference}, {"server", &server}})
    {
        if (!figures->measured)
        {
            std::printf("  %-10s not measured\n", name);
            continue;
        }
        PrintRow(name, paced, figures->paced);
        PrintRow(name, "flat out", figures->flatOut);
    }
    if (!reference.measured || !server.measured)
        return;
    const LatencySummary referenceLatency = Summarise(reference.paced.latenciesNs);
    const LatencySummary serverLatency = Summarise(server.paced.latenciesNs);
    std::printf("  server against reference at %s: p50 %.2fx (target <= 2x), p99 %.2fx (<= 3x); "
                "flat out %.2fx the datagrams (>= 0.5x); loss %.3f%% (target 0)\n",
                paced, Ratio(serverLatency.p50Us, referenceLatency.p50Us),
                Ratio(serverLatency.p99Us, referenceLatency.p99Us),
                Ratio(RelayedPerSecond(server.flatOut), RelayedPerSecond(reference.flatOut)),
                LossPercent(server.paced));
}

void PrintLobby(const LobbyFigures &lobby)
{
    if (!lobby.measured)
    {
        std::printf("lobby: not measured\n");
        return;
    }
    std::printf("chat round trip, one user of %d in the lobby, %d chats: p50 %.1f us, p99 %.1f us, "
                "max %.1f us\n",
                LobbyUsers, ChatRounds, lobby.chat.p50Us, lobby.chat.p99Us, lobby.chat.maxUs);
    std::printf("idle CPU, %d connected users, %d s: %.2f%% of one core (%ld ticks of %ld/s; "
                "target < 1%%)\n",
                LobbyUsers, IdleSeconds, lobby.idleCorePercent, lobby.idleTicks,
                sysconf(_SC_CLK_TCK));
}

void PrintMemory(const MemoryFigures &memory)
{
    if (!memory.measured)
    {
        std::printf("memory: not measured\n");
        return;
    }
    std::printf("memory, %d players in a game never reading, every text backlog at %ld-%ld bytes "
                "(almost all of it 4-byte replies) and every datagram queue at %d: VmRSS %ld KiB, "
                "VmHWM %ld KiB (target < %ld KiB); at start VmRSS %ld KiB\n",
                LobbyUsers, memory.leastBacklogBytes, TextBacklogBytes, DatagramBacklog,
                memory.full.residentKiB, memory.full.peakKiB, MemoryTargetKiB,
                memory.idle.residentKiB);
}

bool ParseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const double value = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--players") == 0 && value >= 2 && value <= 10)
            options.players = static_cast<int>(value);
        else if (std::strcmp(argv[i], "--seconds") == 0 && value > 0 && value <= 10)
            options.duration = milliseconds(static_cast<long>(value * 1000));
        else if (std::strcmp(argv[i], "--rate") == 0 && value > 0 && value <= 1000)
            options.rate = value;
        else
            return false;
    }
    return argc % 2 == 1;
}
} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: bench-relay-load [--players 2-10] [--seconds 0-10] "
                             "[--rate 1-1000]\n");
        return 2;
    }
    StartWatchdog();
    const RelayFigures reference = MeasureReference(options);
    const RelayFigures server = MeasureServer(options);
    PrintRelays(reference, server, options);
    std::fflush(stdout);
    PrintLobby(MeasureLobby());
    std::fflush(stdout);
    PrintMemory(MeasureMemory());
    return 0;
}
