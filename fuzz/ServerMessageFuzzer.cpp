// Feeds the lobby's message handlers arbitrary messages from several users of one lobby held in
// memory. The input is split at zero bytes, as the TCP framing splits a stream; the first byte of
// each piece picks what happens and for which slot, the rest is the message:
//   1-199    a message from user (byte % 10), handled as its message loop would (one longer
//            than the bound ends the connection, as the frame reader refuses it)
//   200-229  that user's connection is lost
//   230-255  a game datagram from that user reaches its receiver
// Users are established without connections; a slot whose user is gone gets a new one. Each
// player already holds an unbound UDP socket, which the start sequence keeps as the player's
// port, so no port is bound and no thread is started. After every step the tables must still
// agree with each other; a disagreement aborts.
#include <server/Limits.h>
#include <server/Lobby.h>
#include <server/LobbySteps.h>
#include <server/Log.h>
#include <server/Protocol.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

namespace
{
constexpr int LostConnectionBase = 200;
constexpr int DatagramBase = 230;

// The server logs every step; the fuzzer needs none of it.
void Discard(const std::string &) {}

User &UserIn(Lobby &lobby, int slot)
{
    return lobby.users.users[static_cast<std::size_t>(slot)];
}

// What the accept loop and the establish step leave behind, with a UDP socket that the start
// sequence will take as the player's open port.
void Establish(Lobby &lobby, int slot)
{
    EstablishUser(lobby.users, slot, "player" + std::to_string(slot));
    User &user = UserIn(lobby, slot);
    user.udpSocket = net::Share(net::OpenUdp());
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

// What the player's UDP receiver hands the relay step, from an unknown source.
void ReceiveDatagram(Lobby &lobby, int slot, const std::string &bytes)
{
    Datagram datagram{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), datagram.size()), datagram.begin());
    SendRelayed(RelayToRecipients(
        AcceptDatagram(UserIn(lobby, slot), static_cast<int>(bytes.size()), net::Address{}),
        datagram));
}

void Step(Lobby &lobby, unsigned char selector, const std::string &bytes)
{
    const int slot = selector % MaxUsers;
    std::lock_guard<std::mutex> hold(lobby.lock);
    if (!EnsureUser(lobby, slot))
        return;
    User &user = UserIn(lobby, slot);
    // A user that has been cut off has had its connection shut down: its loop reads no more.
    const bool lost = user.cutOff || (selector >= LostConnectionBase && selector < DatagramBase) ||
                      (selector < LostConnectionBase && bytes.size() > MaxMessageLength);
    if (lost)
        DropUser(lobby, slot, user.generation);
    else if (selector < LostConnectionBase)
        HandleMessage(lobby, slot, bytes);
    else
        ReceiveDatagram(lobby, slot, bytes);
    if (!TablesAgree(lobby.users, lobby.games))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    SetLogSink(Discard);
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
