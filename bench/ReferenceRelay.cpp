// The least a datagram relay can do, as a yardstick for the lobby server: one thread, one UDP
// socket per player (FIRST-PORT + player), and each datagram forwarded from the recipients' own
// ports to the addresses their last datagrams came from. No lobby, no queues, no checks. It says
// "ready" once every port is bound and ends when its standard input does, so it cannot outlive
// the load tool that started it.
//
//   reference-relay PLAYERS FIRST-PORT
#include <net/Net.h>
#include <net/Socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int MaxPlayers = 10;
constexpr int DatagramSize = 12;

struct Player
{
    net::Socket socket;
    net::Address lastSource;
    bool heard = false;
};

net::Socket BindPort(int port)
{
    net::Socket socket(net::OpenUdp());
    if (!socket.IsOpen() || !net::Bind(socket.Get(), net::AnyInterface(port)))
    {
        std::perror("reference-relay: bind");
        std::exit(1);
    }
    return socket;
}

// One datagram from the player's socket to every other player heard from. One at a time, each
// socket in turn, so that a player who floods the relay cannot keep the others waiting.
void Forward(std::vector<Player> &players, std::size_t from)
{
    char datagram[DatagramSize];
    net::Address source;
    const int got =
        net::ReceiveFrom(players[from].socket.Get(), datagram, sizeof datagram, &source);
    if (got < 0)
        return;
    players[from].lastSource = source;
    players[from].heard = true;
    const int length = got < DatagramSize ? got : DatagramSize;
    for (std::size_t to = 0; to < players.size(); ++to)
        if (to != from && players[to].heard)
            net::SendTo(players[to].socket.Get(), datagram, length, players[to].lastSource);
}
} // namespace

int main(int argc, char **argv)
{
    const int count = argc == 3 ? std::atoi(argv[1]) : 0;
    const int firstPort = argc == 3 ? std::atoi(argv[2]) : 0;
    if (count < 2 || count > MaxPlayers || firstPort <= 0 || firstPort + count > 65536)
    {
        std::fprintf(stderr, "usage: reference-relay PLAYERS (2-%d) FIRST-PORT\n", MaxPlayers);
        return 2;
    }
    std::vector<Player> players(static_cast<std::size_t>(count));
    // The sockets' waits and the input's in one poll: the relay has no thread to spare.
    std::vector<pollfd> waits;
    for (int i = 0; i < count; ++i)
    {
        players[static_cast<std::size_t>(i)].socket = BindPort(firstPort + i);
        waits.push_back({players[static_cast<std::size_t>(i)].socket.Get(), POLLIN, 0});
    }
    waits.push_back({STDIN_FILENO, POLLIN, 0});
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;)
    {
        if (poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR)
            return 1;
        if (waits.back().revents != 0)
            return 0; // the load tool is done (or gone)
        for (std::size_t i = 0; i < players.size(); ++i)
            if (waits[i].revents & POLLIN)
                Forward(players, i);
    }
}
