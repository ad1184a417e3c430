// The establish and relay steps and the agreement of the tables.
#include <server/LobbySteps.h>

#include <server/Limits.h>

#include <algorithm>
#include <optional>
#include <utility>

// Brings an allocated user into the lobby, carries a player's datagram from receipt to the
// sockets, and checks that the user and game tables match. A datagram passes through
// AcceptDatagram, RelayToRecipients and SendRelayed in that order, and each recipient's generation
// travels with it to the final send. Establishing raises the user total and clears inTransition
// together, because TablesAgree recounts exactly the users who are in use and out of transition.
void EstablishUser(UserTable &users, int slot, const std::string &name)
{
    User &user = users.users[static_cast<std::size_t>(slot)];
    user.name = name;
    ++users.total;
    user.tcpPort = users.plan.TcpPort(slot);
    user.inTransition = false;
    user.setup = User::Setup::AwaitingOwnConnection;
}

DatagramRecipients AcceptDatagram(User &player, int received, const net::Address &from)
{
    DatagramRecipients recipients;
    // Tested before anything is stored, so an oversized datagram leaves the player's UDP address
    // as it was.
    if (received > static_cast<int>(DatagramSize))
        return recipients;
    // Noted even outside a game, so the address can be known before the first relay.
    player.queues.SetUdpPeerAddress(from);
    if (player.game == nullptr)
        return recipients;
    player.game->AddDatagramRecipients(player.id, recipients);
    player.queues.SetUdpActive(true);
    return recipients;
}

DatagramSends RelayToRecipients(const DatagramRecipients &recipients, const Datagram &datagram)
{
    DatagramSends sends;
    for (int i = 0; i < recipients.count; ++i)
    {
        const DatagramRecipients::Recipient &to = recipients.list[static_cast<std::size_t>(i)];
        // An empty result leaves nothing to send now, so sends.count can end below
        // recipients.count.
        if (std::optional<TakenDatagram> taken = to.queues->RelayDatagram(datagram, to.generation))
            sends.list[static_cast<std::size_t>(sends.count++)] = {to.queues, to.generation,
                                                                   std::move(*taken)};
    }
    return sends;
}

void SendRelayed(const DatagramSends &sends)
{
    for (int i = 0; i < sends.count; ++i)
    {
        const DatagramSends::Send &send = sends.list[static_cast<std::size_t>(i)];
        send.queues->SendDatagram(send.datagram, send.generation);
    }
}

namespace
{
bool PlayerAgrees(const User &user)
{
    // Having no game and being InLobby must hold together or fail together.
    if ((user.game == nullptr) != (user.state == User::InLobby))
        return false;
    if (user.game == nullptr)
        return true;
    const std::vector<User *> &players = user.game->players;
    // Exactly one seat: 0 means the game does not know the player, 2 a duplicate.
    return user.inUse && user.game->active &&
           std::count(players.begin(), players.end(), &user) == 1;
}

bool GameAgrees(const Game &game)
{
    if (!game.active)
        return true;
    if (static_cast<int>(game.players.size()) != game.capacity)
        return false;
    // Empty seats are null entries: capacity 4 with two nulls gives 2 seated, which playerCount
    // must equal. An active game with nobody seated fails.
    const long seated = game.capacity - std::count(game.players.begin(), game.players.end(),
                                                   static_cast<User *>(nullptr));
    if (seated != game.playerCount || seated <= 0)
        return false;
    return std::all_of(game.players.begin(), game.players.end(),
                       [&](const User *player)
                       { return player == nullptr || player->game == &game; });
}
} // namespace

bool TablesAgree(const UserTable &users, const GameTable &games)
{
    int established = 0;
    for (const User &user : users.users)
    {
        if (user.inUse && !user.inTransition)
            ++established;
        // Unused slots are checked too, so a freed slot must have no game and be InLobby.
        if (!PlayerAgrees(user))
            return false;
    }
    return established == users.total &&
           std::all_of(games.games.begin(), games.games.end(), GameAgrees);
}
