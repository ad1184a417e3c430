// The lobby server under load, beside the least a relay can do. It starts the reference relay
// and the server of this build tree side by side, puts N players in one game on each and relays
// stamped 12-byte datagrams through both, in turns so that both see the same machine: at 2, 4
// and 10 players and 60, 250 and 1000 datagrams a second per player (or only the players and
// rate given), then flat out. Each relay's CPU time and context switches are counted over its
// turns. It then measures the server's chat round trip and idle CPU with ten connected users,
// and its memory with ten players whose every queue is at its bound. Figures and goal lines
// are printed, never judged by an exit code.
//
//   bench-relay-load [--players 2-10] [--seconds S] [--rate R] [--port BASE]
//
// --port BASE runs the server with its ports moved to BASE (as server --port BASE).
#include "DatagramTraffic.h"
#include "GoalReport.h"
#include "LoadTargets.h"
#include "QueueFiller.h"

#include <ProcessProbe.h>

#include <server/Limits.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{
using lobby::LobbyClient;
using std::chrono::milliseconds;

constexpr unsigned LongestRunSeconds = 600;
// The server's setup port (--port), and the reference relay's ports, clear of the server's.
int ServerBase = lobby::SetupPort;
int ReferencePortBase()
{
    return ServerBase + 1012;
}
constexpr int UdpReceiveBuffer = 1 << 20;
// Each figure gathers this many turns of each relay.
constexpr int Turns = 3;
constexpr auto WarmUp = milliseconds(300);
constexpr int LobbyUsers = 10;
constexpr int ChatRounds = 500;
constexpr int IdleSeconds = 10;

// The server's bounds, as the figures print them, and the memory target. A text backlog stays
// put only up to the read mark: above it, the user's own requests wait and a reader that does
// not read is cut off.
constexpr long TextBacklogBytes = TextBacklogReadMark;
constexpr int DatagramBacklog = MaxDatagramBacklog;
constexpr long MemoryTargetKiB = 32 * 1024;

struct Options
{
    std::vector<int> players{2, 4, 10};
    std::vector<double> rates{60, 250, 1000};
    milliseconds duration{3000}; // of each figure, over all its turns
};

std::vector<std::string> ServerCommand()
{
    return {SERVER_PROGRAM, "--port", std::to_string(ServerBase)};
}

lobby::ClientOptions UserOptions()
{
    lobby::ClientOptions options;
    options.setupPort = ServerBase;
    options.udpReceiveBuffer = UdpReceiveBuffer;
    return options;
}

// A relay under load: how its players send and receive.
class Relay
{
public:
    virtual ~Relay() = default;
    const std::vector<DatagramPort> &Ports() const { return ports; }
    pid_t Pid() const { return process.pid; }

protected:
    Target process;
    std::vector<DatagramPort> ports;
};

// The reference relay, its players plain UDP sockets.
class ReferenceRelay : public Relay
{
public:
    bool Start(int players)
    {
        if (!process.Start({REFERENCE_RELAY_PROGRAM, std::to_string(players),
                            std::to_string(ReferencePortBase())},
                           true, "ready\n"))
            return false;
        for (int i = 0; i < players; ++i)
        {
            std::string error;
            sockets.push_back(net::BindUdp("", UdpReceiveBuffer, error));
            if (!sockets.back().IsOpen())
            {
                std::printf("reference player %d: %s\n", i, error.c_str());
                return false;
            }
        }
        for (int i = 0; i < players; ++i)
            ports.push_back(PortOf(sockets[static_cast<std::size_t>(i)], ReferencePortBase() + i));
        return true;
    }

private:
    static DatagramPort PortOf(const net::Socket &socket, int relayPort)
    {
        net::Address relay;
        std::string error;
        net::Resolve("127.0.0.1", relayPort, relay, error);
        return {[&socket, relay](std::string_view datagram) {
                    return net::SendTo(socket.Get(), datagram.data(),
                                       static_cast<int>(datagram.size()), relay);
                },
                [&socket](std::string &datagram, int timeoutMs)
                {
                    if (!net::WaitReadable(socket.Get(), timeoutMs))
                        return lobby::ReadStatus::Timeout;
                    char buffer[64];
                    const int got = net::ReceiveFrom(socket.Get(), buffer, sizeof buffer, nullptr);
                    if (got < 0 || got > static_cast<int>(sizeof buffer))
                        return lobby::ReadStatus::Closed;
                    datagram.assign(buffer, static_cast<std::size_t>(got));
                    return lobby::ReadStatus::Message;
                }};
    }

    std::vector<net::Socket> sockets;
};

// The lobby server, its players users in one running game.
class ServerRelay : public Relay
{
public:
    bool Start(int players)
    {
        if (!process.Start(ServerCommand(), false, "done.\n"))
            return false;
        users = ConnectUsers(players, "player", UserOptions());
        const std::string failure = users.empty() ? "no users" : StartGame(users);
        if (!failure.empty())
        {
            std::printf("the server did not start the game: %s\n", failure.c_str());
            return false;
        }
        for (const auto &user : users)
        {
            LobbyClient *client = user.get();
            ports.push_back({[client](std::string_view datagram)
                             { return client->SendDatagram(datagram); },
                             [client](std::string &datagram, int timeoutMs)
                             { return client->ReceiveDatagram(datagram, timeoutMs); }});
        }
        return true;
    }

private:
    Users users;
};

// A relay's traffic over its turns, and what it cost the relay.
struct RelayFigures
{
    TrafficResult traffic;
    long long cpuNs = 0;
    long long switches = 0;
};

void Add(RelayFigures &total, const TrafficResult &turn, SchedulerUse before, SchedulerUse after)
{
    total.traffic.sent += turn.sent;
    total.traffic.received += turn.received;
    total.traffic.expected += turn.expected;
    total.traffic.seconds += turn.seconds;
    total.traffic.latenciesNs.insert(total.traffic.latenciesNs.end(), turn.latenciesNs.begin(),
                                     turn.latenciesNs.end());
    total.cpuNs += after.cpuNs - before.cpuNs;
    total.switches += after.switches - before.switches;
}

// Both relays in turns, so that a busy moment of the machine falls on both alike; a rate of 0
// is flat out. Runs are numbered apart (1-15, then round again, far enough apart that a late
// datagram of one never counts in another).
void CompareRelays(const Relay &reference, const Relay &server, double rate, milliseconds duration,
                   RelayFigures &referenceFigures, RelayFigures &serverFigures)
{
    static int run = 0;
    const auto next = [] { return run = run % 15 + 1; };
    const Relay *relays[] = {&reference, &server};
    RelayFigures *figures[] = {&referenceFigures, &serverFigures};
    // The first datagram of each player tells the relay where that player is.
    for (const Relay *relay : relays)
        RunTraffic(relay->Ports(), next(), rate > 0 ? rate : 60, WarmUp);
    for (int t = 0; t < Turns; ++t)
        for (int r = 0; r < 2; ++r)
        {
            const SchedulerUse before = Scheduling(relays[r]->Pid());
            const TrafficResult turn =
                RunTraffic(relays[r]->Ports(), next(), rate, duration / Turns);
            Add(*figures[r], turn, before, Scheduling(relays[r]->Pid()));
        }
}

double Ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

double LossPercent(const TrafficResult &result)
{
    if (result.expected == 0)
        return 0;
    const std::uint64_t lost = result.expected - std::min(result.expected, result.received);
    return 100.0 * static_cast<double>(lost) / static_cast<double>(result.expected);
}

double RelayedPerSecond(const TrafficResult &result)
{
    return result.seconds > 0 ? static_cast<double>(result.received) / result.seconds : 0;
}

double PerRelayed(long long amount, const TrafficResult &result)
{
    return result.received > 0 ? static_cast<double>(amount) / static_cast<double>(result.received)
                               : 0;
}

void PrintHeading()
{
    std::printf("  %-10s %-8s %-14s %9s %9s %10s %12s %9s %11s %9s\n", "relay", "players", "load",
                "p50 us", "p99 us", "max us", "relayed/s", "loss", "CPU us/dg", "cs/dg");
}

void PrintRow(const char *relay, int players, const char *load, const RelayFigures &figures)
{
    const LatencySummary latency = Summarise(figures.traffic.latenciesNs);
    std::printf("  %-10s %-8d %-14s %9.1f %9.1f %10.1f %12.0f %8.3f%% %11.2f %9.2f\n", relay,
                players, load, latency.p50Us, latency.p99Us, latency.maxUs,
                RelayedPerSecond(figures.traffic), LossPercent(figures.traffic),
                PerRelayed(figures.cpuNs, figures.traffic) / 1000.0,
                PerRelayed(figures.switches, figures.traffic));
}

// One load's rows and, for a paced load, its goals: the server's p50 at most the reference's,
// its p99 at most 1.5 times, no loss where the reference loses none, and at most 1.2 times the
// reference's CPU per relayed datagram.
void PrintLoad(int players, double rate, const RelayFigures &reference, const RelayFigures &server)
{
    char load[32];
    if (rate > 0)
        std::snprintf(load, sizeof load, "%.0f/s/player", rate);
    else
        std::snprintf(load, sizeof load, "flat out");
    PrintRow("reference", players, load, reference);
    PrintRow("server", players, load, server);
    if (rate <= 0)
    {
        PrintFigure(std::to_string(players) + " players flat out: server / reference datagrams",
                    Ratio(RelayedPerSecond(server.traffic), RelayedPerSecond(reference.traffic)));
        return;
    }
    const std::string at = std::to_string(players) + " players at " + load + ": ";
    const LatencySummary ours = Summarise(server.traffic.latenciesNs);
    const LatencySummary theirs = Summarise(reference.traffic.latenciesNs);
    PrintGoal(at + "p50 server / reference", Ratio(ours.p50Us, theirs.p50Us), 1.0);
    PrintGoal(at + "p99 server / reference", Ratio(ours.p99Us, theirs.p99Us), 1.5);
    PrintGoal(at + "CPU per datagram server / reference",
              Ratio(PerRelayed(server.cpuNs, server.traffic),
                    PerRelayed(reference.cpuNs, reference.traffic)),
              1.2);
    const double lost = LossPercent(server.traffic);
    const double referenceLost = LossPercent(reference.traffic);
    std::printf("goal  %-60s %7.3f%%      (reference %.3f%%)  %s\n", (at + "server loss").c_str(),
                lost, referenceLost, lost == 0 || referenceLost > 0 ? "met" : "MISSED");
}

// Every load of the options, then flat out at the most players; both relays are started
// afresh for each number of players.
void MeasureRelays(const Options &options)
{
    std::printf("relay load: players in one game, 12-byte datagrams, %d turns of each relay "
                "taking %.1f s in all per load; CPU and context switches per relayed datagram\n",
                Turns, static_cast<double>(options.duration.count()) / 1000.0);
    PrintHeading();
    for (int players : options.players)
    {
        ReferenceRelay reference;
        ServerRelay server;
        if (!reference.Start(players) || !server.Start(players))
        {
            std::printf("relay load at %d players: not measured\n", players);
            continue;
        }
        std::vector<double> rates = options.rates;
        if (players == options.players.back())
            rates.push_back(0);
        for (double rate : rates)
        {
            RelayFigures referenceFigures;
            RelayFigures serverFigures;
            CompareRelays(reference, server, rate, options.duration, referenceFigures,
                          serverFigures);
            PrintLoad(players, rate, referenceFigures, serverFigures);
            std::fflush(stdout);
        }
    }
}

// The chat round trip of one user in a lobby of ten, then the server's CPU time while they idle.
void MeasureLobby()
{
    Target server;
    if (!server.Start(ServerCommand(), false, "done.\n"))
        return;
    const Users users = ConnectUsers(LobbyUsers, "user", UserOptions());
    if (users.empty())
        return;
    std::vector<std::int64_t> roundTrips;
    for (int round = 0; round < ChatRounds; ++round)
    {
        const std::string text = "ping " + std::to_string(round);
        const auto sent = std::chrono::steady_clock::now();
        const auto isEcho = [&](const lobby::Event &event)
        {
            const auto *chat = std::get_if<lobby::Chat>(&event);
            return chat != nullptr && chat->text == text;
        };
        if (!users.front()->SendChat(text) || !AwaitEvent(*users.front(), isEcho))
        {
            std::printf("chat round trip: no echo of chat %d\n", round);
            return;
        }
        roundTrips.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - sent)
                                 .count());
    }
    const LatencySummary chat = Summarise(roundTrips);
    std::printf("chat round trip, one user of %d in the lobby, %d chats: p50 %.1f us, p99 %.1f us, "
                "max %.1f us\n",
                LobbyUsers, ChatRounds, chat.p50Us, chat.p99Us, chat.maxUs);
    std::fflush(stdout);

    std::this_thread::sleep_for(std::chrono::seconds(1)); // the chat's last log entries
    const long before = CpuTicks(server.pid);
    std::this_thread::sleep_for(std::chrono::seconds(IdleSeconds));
    const long ticks = CpuTicks(server.pid) - before;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    std::printf("idle CPU, %d connected users, %d s: %.2f%% of one core (%ld ticks of 1/%ld s; "
                "target < 1%%)\n",
                LobbyUsers, IdleSeconds,
                100.0 * static_cast<double>(ticks) /
                    static_cast<double>(IdleSeconds * ticksPerSecond),
                ticks, ticksPerSecond);
}

void MeasureMemory()
{
    Target server;
    if (!server.Start(ServerCommand(), false, "done.\n"))
        return;
    const MemoryUse idle = Memory(server.pid);
    lobby::ClientOptions sleepy = UserOptions();
    sleepy.tcpReceiveBuffer = 1; // the kernel's minimum
    const Users users = ConnectUsers(LobbyUsers, "m", sleepy);
    if (users.empty() || !StartGame(users).empty())
        return;
    QueueFiller filler(server, users);
    if (!filler.StopEverySender())
    {
        std::printf("memory: the senders did not come to a stop\n");
        return;
    }
    filler.FillDatagramQueues(DatagramBacklog);
    if (!filler.FillTextBacklogs(TextBacklogBytes))
    {
        std::printf("memory: the players' own requests were not all answered\n");
        return;
    }
    const MemoryUse full = Memory(server.pid);
    if (server.process.Output().find("the user has been dropped") != std::string::npos)
    {
        std::printf("memory: a player was cut off before its backlog was full\n");
        return;
    }
    std::printf("memory, %d players in a game never reading, every text backlog at %ld-%ld bytes "
                "(all but a few chats of it 4-byte replies), every datagram queue at %d: VmRSS "
                "%ld KiB, VmHWM %ld KiB (target < %ld KiB); at start VmRSS %ld KiB\n",
                LobbyUsers, filler.LeastBacklog(), TextBacklogBytes, DatagramBacklog,
                full.residentKiB, full.peakKiB, MemoryTargetKiB, idle.residentKiB);
}

bool ParseOptions(int argc, char **argv, Options &options)
{
    if (argc % 2 == 0)
        return false;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const double value = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--players") == 0 && value >= 2 && value <= 10)
            options.players = {static_cast<int>(value)};
        else if (std::strcmp(argv[i], "--seconds") == 0 && value >= 0.3 && value <= 30)
            options.duration = milliseconds(static_cast<long>(value * 1000));
        else if (std::strcmp(argv[i], "--rate") == 0 && value >= 1 && value <= 1000)
            options.rates = {value};
        else if (std::strcmp(argv[i], "--port") == 0 && value >= 1000 && value <= 9978)
            ServerBase = static_cast<int>(value);
        else
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: bench-relay-load [--players 2-10] [--seconds 0.3-30] "
                             "[--rate 1-1000] [--port 1000-9978]\n");
        return 2;
    }
    StartWatchdog(LongestRunSeconds);
    MeasureRelays(options);
    std::fflush(stdout);
    MeasureLobby();
    std::fflush(stdout);
    MeasureMemory();
    return 0;
}
