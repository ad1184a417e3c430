// Feeds the lobby's message handlers arbitrary messages from several users of one lobby held in
// memory. The input is split at zero bytes, as the TCP framing splits a stream; the first byte of
// each piece picks what happens and for which slot, the rest is the message:
//   1-199    a message from user (byte % 10), handled as its message loop would
//   200-229  that user's connection is lost
//   230-255  a game datagram from that user reaches its receiver
// Users are established without connections; a slot whose user is gone gets a new one. Each
// player already holds an unbound UDP socket, which the start sequence keeps as the player's
// port, so no port is bound and no thread is started. After every step the tables must still
// agree with each other; a disagreement aborts.
#include <server/Limits.h>
#include <server/Lobby.h>
#include <server/Protocol.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace
{
constexpr int LostConnectionBase = 200;
constexpr int DatagramBase = 230;

// The server logs every step to standard output; the fuzzer needs none of it.
class QuietLog
{
public:
    QuietLog()
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietLog()
    {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    QuietLog(const QuietLog &) = delete;
    QuietLog &operator=(const QuietLog &) = delete;

private:
    int saved;
};

User &UserIn(Lobby &lobby, int slot)
{
    return lobby.users.users[static_cast<std::size_t>(slot)];
}

// What the accept loop and the establish step leave behind, with a UDP socket that the start
// sequence will take as the player's open port.
void Establish(Lobby &lobby, int slot)
{
    User &user = UserIn(lobby, slot);
    user.name = "player" + std::to_string(slot);
    ++lobby.users.total;
    user.tcpPort = TcpPortBase + slot;
    user.inTransition = false;
    user.udpSocket = AdoptSocket(Net::OpenUdp());
    user.queues.SetUdpSocket(user.udpSocket);
}

// Connects new users, lowest free slot first, until this slot holds one.
bool EnsureUser(Lobby &lobby, int slot)
{
    while (!UserIn(lobby, slot).inUse)
    {
        const int allocated = lobby.users.AllocateUser();
        if (allocated < 0)
            return false;
        Establish(lobby, allocated);
    }
    return true;
}

// The relay step of the player's UDP receiver, which drops datagrams that are too long.
void ReceiveDatagram(Lobby &lobby, int slot, const std::string &bytes)
{
    User &user = UserIn(lobby, slot);
    Datagram datagram{};
    if (user.game == nullptr || bytes.size() > datagram.size())
        return;
    std::copy(bytes.begin(), bytes.end(), datagram.begin());
    user.game->RelayDatagram(datagram, slot);
    user.queues.SetUdpActive(true);
}

void Expect(bool condition)
{
    if (!condition)
        std::abort();
}

// The user count, every player's game and every game's player list agree.
void CheckTables(const Lobby &lobby)
{
    int established = 0;
    for (const User &user : lobby.users.users)
    {
        if (user.inUse && !user.inTransition)
            ++established;
        Expect((user.game == nullptr) == (user.state == 0));
        if (user.game == nullptr)
            continue;
        Expect(user.inUse && user.game->active);
        Expect(std::count(user.game->players.begin(), user.game->players.end(), &user) == 1);
    }
    Expect(established == lobby.users.total);
    for (const Game &game : lobby.games.games)
    {
        if (!game.active)
            continue;
        Expect(static_cast<int>(game.players.size()) == game.capacity);
        const long seated = game.capacity - std::count(game.players.begin(), game.players.end(),
                                                       static_cast<User *>(nullptr));
        Expect(seated == game.playerCount && seated > 0);
        for (const User *player : game.players)
            Expect(player == nullptr || player->game == &game);
    }
}

void Step(Lobby &lobby, unsigned char selector, const std::string &bytes)
{
    const int slot = selector % MaxUsers;
    std::lock_guard<std::mutex> hold(lobby.lock);
    if (!EnsureUser(lobby, slot))
        return;
    User &user = UserIn(lobby, slot);
    // A user whose backlog overflowed has had its connection shut down: its loop reads no more.
    if (user.cutOff || (selector >= LostConnectionBase && selector < DatagramBase))
        lobby.users.DropUser(slot, user.generation);
    else if (selector < LostConnectionBase)
        HandleMessage(lobby, slot, bytes.substr(0, MaxMessageLength));
    else
        ReceiveDatagram(lobby, slot, bytes);
    CheckTables(lobby);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QuietLog quiet;
    Lobby lobby;
    const char *const begin = reinterpret_cast<const char *>(data);
    const char *const end = begin + size;
    for (const char *piece = begin; piece < end;)
    {
        const char *const stop = std::find(piece, end, '\0');
        if (stop != piece)
            Step(lobby, static_cast<unsigned char>(*piece), std::string(piece + 1, stop));
        piece = stop + 1;
    }
    return 0;
}
