// Handlers of the client's messages. Each runs under the lobby lock, so a handler sees the tables
// as one consistent state; replies are only queued here and sent by the user's sender.
#include <server/Protocol.h>

#include <server/Limits.h>
#include <server/Log.h>
#include <server/LoggedMessage.h>
#include <server/Sender.h>
#include <server/Thread.h>

#include <protocol/ClientMessages.h>
#include <protocol/Frame.h>
#include <protocol/Message.h>
#include <protocol/ServerMessages.h>
#include <protocol/VisibleText.h>

#include <optional>
#include <vector>

using namespace protocol;

namespace
{
User &UserIn(Lobby &lobby, int slot)
{
    return lobby.users.users[static_cast<std::size_t>(slot)];
}

// The game in slot g, if g names an active one.
Game *ActiveGame(Lobby &lobby, int g)
{
    if (g < 0 || g >= lobby.games.capacity)
        return nullptr;
    Game &game = lobby.games.games[static_cast<std::size_t>(g)];
    return game.active ? &game : nullptr;
}

void HandleUserList(Lobby &lobby, User &user)
{
    Log("got a request for a user list\n");
    QueueText(user, UserListHeaderMessage());
    if (user.game == nullptr)
        return;
    for (const User &other : lobby.users.users)
    {
        if (!other.inUse || other.game != user.game)
            continue;
        Log("user #: ", other.id, " game Name: ", VisibleText(user.game->name), "\n");
        QueueText(user, UserListEntryMessage(other.id, other.name, other.playerInfo));
    }
}

void HandleGameList(Lobby &lobby, User &user)
{
    Log("got a request for a game list\n");
    QueueText(user, GameListHeaderMessage());
    for (const Game &game : lobby.games.games)
    {
        if (!game.active)
            continue;
        const std::string entry = GameListEntryMessage(game.index, game.name);
        Log("outputing game info: ", LoggedMessage(entry), "\n");
        QueueText(user, entry);
    }
}

void HandleJoinGame(Lobby &lobby, User &user, const std::string &message)
{
    Log("Client wants to join a game: <", LoggedMessage(message), "> ....");
    const int g = DecodeGameSlot(message);
    Game *game = user.game == nullptr ? ActiveGame(lobby, g) : nullptr;
    if (game == nullptr || game->AddUser(user) < 0)
    {
        Log("the user was refused for game ", g, "\n");
        QueueText(user, JoinRefusedMessage());
        return;
    }
    Log("the user has joined the game", g, "\n");
    QueueText(user, JoinAcceptedMessage(game->capacity));
}

// A new UDP socket bound to the player's port; none when it cannot be bound.
net::SharedSocket BindUdpPort(const User &player, const PortPlan &plan)
{
    net::SharedSocket udpSocket = net::Share(net::OpenUdp());
    if (!udpSocket || !net::Bind(udpSocket->Get(), plan.Local(player.udpPort)))
        return nullptr;
    return udpSocket;
}

// Gives the player its UDP port and receiver: the socket bound for this start, or the one still
// open from an earlier game, which keeps its receiver. False, after logging, when the port could
// not be bound.
bool OpenUdpPort(Lobby &lobby, User &player, const net::SharedSocket &bound)
{
    const std::string name = VisibleText(player.name);
    Log("sitting on UDP port: ", player.udpPort, " now for user: ", name, "\n");
    if (player.udpSocket)
        return true;
    if (!bound)
    {
        Log("Error:  Unable to bind socket to UDP port individual user! <", name, ">\n");
        return false;
    }
    const int id = player.id;
    const std::uint64_t generation = player.generation;
    const net::Address peer = player.peerAddress;
    player.udpSocket = bound;
    player.queues.SetUdpSocket(bound);
    return StartThread([&lobby, id, generation, bound, peer]
                       { udp_receive(lobby, id, generation, bound, peer); });
}

// Announces the map and every player to every player, then gives each player its UDP port.
// The ports are bound before anything is announced, so a player that sends its first datagram
// as soon as it reads its PLAYER_INFO never meets a closed port. A player whose port cannot be
// bound is dropped when the walk reaches it, and the game stays readying; ports bound for the
// players after it are closed again.
void StartGame(Lobby &lobby, Game &game)
{
    std::vector<net::SharedSocket> bound(game.players.size());
    for (std::size_t p = 0; p < game.players.size(); ++p)
        if (game.players[p] != nullptr && game.players[p]->inUse && !game.players[p]->udpSocket)
            bound[p] = BindUdpPort(*game.players[p], lobby.users.plan);

    game.BroadcastToGame(GameStartMessage(game.mapName));
    for (const User *player : game.players)
        if (player != nullptr && player->inUse)
            game.BroadcastToGame(PlayerInfoMessage(
                player->id, player->name, player->playerInfo.value_or(""), player->udpPort));
    for (std::size_t p = 0; p < game.players.size(); ++p)
    {
        User *player = game.players[p];
        if (player == nullptr || !player->inUse)
            continue;
        if (!OpenUdpPort(lobby, *player, bound[p]))
        {
            lobby.users.DropUser(player->id, player->generation);
            return;
        }
    }
    game.state = Game::Running;
}

void HandleReady(Lobby &lobby, User &user, const std::string &message)
{
    // A running game is not started again: its players keep the ports they play on.
    if (user.game == nullptr || user.game->state == Game::Running)
        return;
    Game &game = *user.game;
    game.state = Game::Readying;
    user.playerInfo = message.substr(2);
    user.state = User::Ready;
    StartIfAllReady(lobby, game);
}

void HandleLeaveGame(Lobby &lobby, User &user, const std::string &message)
{
    Log("User #", user.id, " quits game!\n");
    const int g = DecodeGameSlot(message);
    if (g < 0 || g >= lobby.games.capacity)
        return;
    Game &game = lobby.games.games[static_cast<std::size_t>(g)];
    if (game.RemoveUser(user.id))
        StartIfAllReady(lobby, game);
}

// A flood past the user's allowance is dropped before it is logged; the count is logged with
// the user's next chat that goes through.
bool AllowChat(User &user, const std::string &message)
{
    if (!user.chatRate.Allow(message.size(), ChatRate::Clock::now()))
        return false;
    if (const unsigned long dropped = user.chatRate.TakeDropped())
        Log("User #", user.id, ": ", dropped, " chat messages dropped (too fast)\n");
    return true;
}

void HandleChat(Lobby &lobby, User &user, const std::string &message)
{
    Log(VisibleText(std::string_view(message).substr(2)));
    if (user.state == User::InLobby)
        lobby.users.BroadcastToLobby(message);
    else
        user.game->BroadcastToGame(message);
}

void HandleQuit(Lobby &lobby, User &user)
{
    Log("User #", user.id, " quit!\n");
    DropUser(lobby, user.id, user.generation);
}

bool FitsName(const std::string &name)
{
    return name.size() <= MaxGameNameLength;
}

void HandleCreateGame(Lobby &lobby, User &user, const std::string &message)
{
    Log("the buffer sent us: ", LoggedMessage(message), "\n");
    int slot = -1;
    if (const std::optional<CreateGameRequest> request = DecodeCreateGame(message))
    {
        Log("here is name val: ", VisibleText(request->name), "\n");
        Log("here is mapname val: ", VisibleText(request->mapName), "\n");
        if (user.game == nullptr && request->capacity > 0 && FitsName(request->name) &&
            FitsName(request->mapName))
            slot = lobby.games.CreateGame(request->capacity, request->name, request->mapName);
        if (slot >= 0)
            lobby.games.games[static_cast<std::size_t>(slot)].AddUser(user);
    }
    Log("creating game: ", slot, "\n");
}

void HandleDamage(Lobby &lobby, User &user, const std::string &message)
{
    if (user.game == nullptr || !user.game->active)
        return;
    Game &game = *user.game;
    const DamageReport report = DecodeDamage(message);
    game.ApplyDamage(report.targetId, report.amount);
    // The target may have been taken out of the game, leaving only ready players.
    StartIfAllReady(lobby, game);
}
} // namespace

void StartIfAllReady(Lobby &lobby, Game &game)
{
    if (game.active && game.AllReady())
        StartGame(lobby, game);
}

void DropUser(Lobby &lobby, int slot, std::uint64_t generation)
{
    Game *game = UserIn(lobby, slot).generation == generation ? UserIn(lobby, slot).game : nullptr;
    lobby.users.DropUser(slot, generation);
    if (game != nullptr)
        StartIfAllReady(lobby, *game);
}

void HandleMessage(Lobby &lobby, int slot, const std::string &message)
{
    User &user = UserIn(lobby, slot);
    if (Is(message, FROM_CLIENT, CHAT) && !AllowChat(user, message))
        return;
    Log("I got this: ", LoggedMessage(message), "\n");
    if (ByteAt(message, 0) != FROM_CLIENT)
    {
        Log("Unknown message! <", LoggedMessage(message), ">\n");
        return;
    }
    switch (ByteAt(message, 1))
    {
    case USER_LIST:
        HandleUserList(lobby, user);
        break;
    case GAME_LIST:
        HandleGameList(lobby, user);
        break;
    case JOIN_GAME:
        HandleJoinGame(lobby, user, message);
        break;
    case READY:
        HandleReady(lobby, user, message);
        break;
    case LEAVE_GAME:
        HandleLeaveGame(lobby, user, message);
        break;
    case CHAT:
        HandleChat(lobby, user, message);
        break;
    case QUIT:
        HandleQuit(lobby, user);
        break;
    case CREATE_GAME:
        HandleCreateGame(lobby, user, message);
        break;
    case DAMAGE:
        HandleDamage(lobby, user, message);
        break;
    default:
        break;
    }
}

void user_run(Lobby &lobby, int slot, std::uint64_t generation, net::SharedSocket connection)
{
    UserQueues &queues = UserIn(lobby, slot).queues;
    FrameReader reader;
    for (;;)
    {
        // Backpressure: the user's next request waits until it has read most of its replies,
        // so that a quick asker is slowed down rather than cut off.
        ReadResult read{ReadStatus::Closed, {}};
        if (queues.WaitForRoom(generation))
            read = reader.Read(connection->Get(), -1);
        std::lock_guard<std::mutex> hold(lobby.lock);
        if (read.status != ReadStatus::Message || UserIn(lobby, slot).generation != generation)
        {
            Log("While running user we got some crazy response or connection severed!\n\n");
            DropUser(lobby, slot, generation);
            return;
        }
        HandleMessage(lobby, slot, read.message);
    }
}
