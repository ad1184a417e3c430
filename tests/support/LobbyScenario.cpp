// Connecting users and starting their game, each reply checked as it comes.
#include "LobbyScenario.h"

#include <algorithm>

namespace
{
// The next event, which must be of this kind; none, with failure set, otherwise.
template <typename Kind>
const Kind *Expect(lobby::LobbyClient &user, lobby::EventResult &next, std::string &failure)
{
    // Stored in the caller's variable because the returned pointer points into it; the next Expect
    // on the same variable invalidates that pointer.
    next = user.NextEvent(ScenarioReplyMs);
    const Kind *event =
        next.status == lobby::ReadStatus::Message ? std::get_if<Kind>(&next.event) : nullptr;
    // An event of another kind has been consumed by now, so the caller cannot try again for it.
    // The numbers are the ReadStatus value and the position of the kind in the event variant.
    if (event == nullptr)
        failure = "user " + std::to_string(user.Id()) + " was sent something else (status " +
                  std::to_string(static_cast<int>(next.status)) + ", event " +
                  std::to_string(next.event.index()) + ")";
    return event;
}

// Everything queued for the creator has been read once the game list shows its game.
std::string AwaitCreated(lobby::LobbyClient &creator, int gameSlot)
{
    // The list serves as a probe: StartGame sends no join before the game is seen in its slot.
    if (!creator.RequestGameList())
        return "the game list request failed: " + creator.Error();
    std::string failure;
    lobby::EventResult next;
    if (!Expect<lobby::GameListHeader>(creator, next, failure))
        return failure;
    // Entries for other slots are skipped. If the slot never comes, the loop ends when Expect
    // times out or meets an event of another kind.
    for (;;)
    {
        const lobby::GameListEntry *entry = Expect<lobby::GameListEntry>(creator, next, failure);
        if (entry == nullptr)
            return "game " + std::to_string(gameSlot) + " is not listed: " + failure;
        if (entry->slot == gameSlot)
            return "";
    }
}

std::string AwaitStart(lobby::LobbyClient &player, const std::vector<lobby::LobbyClient *> &all)
{
    std::string failure;
    lobby::EventResult next;
    const lobby::GameStart *start = Expect<lobby::GameStart>(player, next, failure);
    if (start == nullptr)
        return failure;
    // Checked before the loop, whose first Expect overwrites next and with it what start points
    // to.
    if (start->map != "arena")
        return "the game started on map " + start->map;
    // One entry per player is expected, the player's own included, in the order of all.
    for (const lobby::LobbyClient *each : all)
    {
        const lobby::PlayerInfo *info = Expect<lobby::PlayerInfo>(player, next, failure);
        if (info == nullptr)
            return failure;
        if (info->id != each->Id() || info->udpPort != each->UdpPort())
            return "user " + std::to_string(player.Id()) + " was told of player " +
                   std::to_string(info->id) + " on port " + std::to_string(info->udpPort) +
                   " in the place of user " + std::to_string(each->Id());
    }
    return "";
}
} // namespace

std::string ConnectUsers(int count, const std::string &prefix, const lobby::ClientOptions &options,
                         Users &users)
{
    for (int i = 0; i < count; ++i)
    {
        auto user = std::make_unique<lobby::LobbyClient>(options);
        if (!user->Connect(prefix + std::to_string(i)))
            return "user " + std::to_string(i) + " cannot connect: " + user->Error();
        // Only connected users are added, so after a failure users holds those that came before
        // it.
        users.push_back(std::move(user));
    }
    return "";
}

std::string StartGame(const std::vector<lobby::LobbyClient *> &players, int gameSlot)
{
    // A lone player still creates a game for 2; three players create one for 3.
    const int capacity = std::max<int>(2, static_cast<int>(players.size()));
    // players must not be empty.
    lobby::LobbyClient &creator = *players.front();
    if (!creator.CreateGame("match", "arena", capacity))
        return "the create request failed: " + creator.Error();
    if (std::string failure = AwaitCreated(creator, gameSlot); !failure.empty())
        return failure;
    // Starts at 1, since the creator is in the game already.
    for (std::size_t i = 1; i < players.size(); ++i)
    {
        if (!players[i]->JoinGame(gameSlot))
            return "the join request failed: " + players[i]->Error();
        std::string failure;
        lobby::EventResult next;
        const lobby::JoinAccepted *joined = Expect<lobby::JoinAccepted>(*players[i], next, failure);
        if (joined == nullptr)
            return failure;
        if (joined->capacity != capacity)
            return "the join was accepted for " + std::to_string(joined->capacity) + " players";
    }
    // Everyone is made ready before any start is awaited. The sockets must be open by then too,
    // because AwaitStart compares the reported ports with each player's UdpPort().
    for (lobby::LobbyClient *player : players)
        if (!player->OpenUdp() || !player->Ready("ready"))
            return "user " + std::to_string(player->Id()) + " cannot get ready: " + player->Error();
    for (lobby::LobbyClient *player : players)
        if (std::string failure = AwaitStart(*player, players); !failure.empty())
            return failure;
    return "";
}

std::string StartGame(const Users &users)
{
    // Borrowed pointers: users keeps owning the clients, which must outlive the call.
    std::vector<lobby::LobbyClient *> players;
    for (const auto &user : users)
        players.push_back(user.get());
    return StartGame(players);
}

bool AwaitEvent(lobby::LobbyClient &user, const std::function<bool(const lobby::Event &)> &test,
                int timeoutMs)
{
    // Events that fail the test are dropped. timeoutMs limits the wait for each event, not the
    // whole search, so a steady stream of other events can keep this going longer.
    for (;;)
    {
        const lobby::EventResult next = user.NextEvent(timeoutMs);
        if (next.status != lobby::ReadStatus::Message)
            return false;
        if (test(next.event))
            return true;
    }
}
