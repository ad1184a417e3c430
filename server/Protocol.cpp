// Handlers of the client's messages. Each runs under the lobby lock, so a handler sees the tables
// as one consistent state; replies are only queued here and sent by the user's sender.
#include <server/Protocol.h>

#include <server/Limits.h>
#include <server/Log.h>
#include <server/Sender.h>
#include <server/Thread.h>

#include <protocol/Frame.h>
#include <protocol/Message.h>
#include <protocol/ServerMessages.h>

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
        Log("user #: ", other.id, " game Name: ", user.game->name, "\n");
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
        Log("outputing game info: ", entry, "\n");
        QueueText(user, entry);
    }
}

void HandleJoinGame(Lobby &lobby, User &user, const std::string &message)
{
    Log("Client wants to join a game: <", message, "> ....");
    const int g = ByteAt(message, 2);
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
    Log("sitting on UDP port: ", player.udpPort, " now for user: ", player.name, "\n");
    if (player.udpSocket)
        return true;
    if (!bound)
    {
        Log("Error:  Unable to bind socket to UDP port individual user! <", player.name, ">\n");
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
    if (game.AllReady())
        StartGame(lobby, game);
}

void HandleLeaveGame(Lobby &lobby, User &user, const std::string &message)
{
    Log("User #", user.id, " quits game!\n");
    const int g = ByteAt(message, 2);
    if (g >= 0 && g < lobby.games.capacity)
        lobby.games.games[static_cast<std::size_t>(g)].RemoveUser(user.id);
}

void HandleChat(Lobby &lobby, User &user, const std::string &message)
{
    Log(message.substr(2));
    if (user.state == User::InLobby)
        lobby.users.BroadcastToLobby(message);
    else
        user.game->BroadcastToGame(message);
}

void HandleQuit(Lobby &lobby, User &user)
{
    Log("User #", user.id, " quit!\n");
    lobby.users.DropUser(user.id, user.generation);
}

// Name and map of a CREATE_GAME message: from byte 3 to the first line feed, then to the end.
struct GameNames
{
    std::string name;
    std::string mapName;
};

std::optional<GameNames> ParseGameNames(const std::string &message)
{
    if (message.size() <= 3)
        return std::nullopt;
    const std::size_t lineFeed = message.find('\n', 3);
    if (lineFeed == std::string::npos)
        return std::nullopt;
    return GameNames{message.substr(3, lineFeed - 3), message.substr(lineFeed + 1)};
}

bool FitsName(const std::string &name)
{
    return name.size() <= MaxGameNameLength;
}

void HandleCreateGame(Lobby &lobby, User &user, const std::string &message)
{
    Log("the buffer sent us: ", message, "\n");
    int slot = -1;
    if (const std::optional<GameNames> names = ParseGameNames(message))
    {
        Log("here is name val: ", names->name, "\n");
        Log("here is mapname val: ", names->mapName, "\n");
        const int capacity = ByteAt(message, 2) + 1;
        if (user.game == nullptr && capacity > 0 && FitsName(names->name) &&
            FitsName(names->mapName))
            slot = lobby.games.CreateGame(capacity, names->name, names->mapName);
        if (slot >= 0)
            lobby.games.games[static_cast<std::size_t>(slot)].AddUser(user);
    }
    Log("creating game: ", slot, "\n");
}

void HandleDamage(User &user, const std::string &message)
{
    if (user.game == nullptr || !user.game->active)
        return;
    user.game->ApplyDamage(ByteAt(message, 2) - 1, ByteAt(message, 3));
}
} // namespace

void HandleMessage(Lobby &lobby, int slot, const std::string &message)
{
    User &user = UserIn(lobby, slot);
    Log("I got this: ", message, "\n");
    if (ByteAt(message, 0) != FROM_CLIENT)
    {
        Log("Unknown message! <", message, ">\n");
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
        HandleDamage(user, message);
        break;
    default:
        break;
    }
}

void user_run(Lobby &lobby, int slot, std::uint64_t generation, net::SharedSocket connection)
{
    FrameReader reader;
    for (;;)
    {
        const ReadResult read = reader.Read(connection->Get(), -1);
        std::lock_guard<std::mutex> hold(lobby.lock);
        if (read.status != ReadStatus::Message || UserIn(lobby, slot).generation != generation)
        {
            Log("While running user we got some crazy response or connection severed!\n\n");
            lobby.users.DropUser(slot, generation);
            return;
        }
        HandleMessage(lobby, slot, read.message);
    }
}
