// The lobby steps of a player and the reading of the server's messages.
#include "Session.h"

#include "Console.h"

#include <algorithm>

namespace arena
{

namespace
{

// Drives a player through the lobby on one thread of control. Open connects and then creates or
// joins a game, waiting for replies in AwaitOpening; afterwards the caller must keep calling Poll,
// which reads without waiting. Both pass their messages to Handle, which updates the roster, the
// phase and the notices that TakeNotices hands out. Ping starts a user-list cycle that
// UserListDone completes, and that cycle drives readying, the detection of leavers and the latency
// figure.
constexpr int OpeningReplyMs = 5000;
// Waiting players ask often, so that a full game readies at once; playing ones once a second.
constexpr auto WaitingPingInterval = std::chrono::milliseconds(250);
constexpr auto PlayingPingInterval = std::chrono::seconds(1);
// A frame takes at most this many messages; the rest wait for the next one.
constexpr int MessagesPerPoll = 64;

lobby::ClientOptions ClientOptionsFor(const Options &options)
{
    lobby::ClientOptions client;
    client.host = options.host;
    return client;
}

// As a plain function, an instance of this can be passed to AwaitOpening as its function pointer;
// the lambda in Join can too, because it captures nothing.
template <typename Reply> bool Is(const lobby::Event &event)
{
    return std::holds_alternative<Reply>(event);
}

} // namespace

Session::Session(const Options &options) : options(options), client(ClientOptionsFor(options)) {}

bool Session::Open(std::string &error)
{
    if (!client.Connect(options.name) || !client.OpenUdp())
    {
        error = "cannot reach the lobby at " + options.host + ": " + client.Error();
        return false;
    }
    Say("connected to %s as %s (user %d)", options.host.c_str(),
        protocol::VisibleText(options.name).c_str(), client.Id());
    return options.create ? Create(error) : Join(error);
}

bool Session::Create(std::string &error)
{
    // Must be set before the ping: its reply reaches UserListDone, which compares the list with
    // capacity, and the initial 0 would count any list as full.
    capacity = options.players;
    if (!client.CreateGame(options.gameName, options.mapName, capacity) || !Ping(Clock::now()))
    {
        error = client.Error();
        return false;
    }
    // The game list's header arrives after the user list, so listed is complete once this returns.
    if (!AwaitOpening(Is<lobby::GameListHeader>, error))
        return false;
    // The server does not answer a CREATE_GAME; the creator's own user list tells.
    if (!listed.count(client.Id()))
    {
        error = "the server made no game (all ten game slots may be in use)";
        return false;
    }
    Say("created game %s on map %s for %d players", protocol::VisibleText(options.gameName).c_str(),
        protocol::VisibleText(options.mapName).c_str(), capacity);
    return true;
}

bool Session::Join(std::string &error)
{
    if (!client.JoinGame(options.joinSlot))
    {
        error = client.Error();
        return false;
    }
    const auto isAnswer = [](const lobby::Event &e)
    { return Is<lobby::JoinAccepted>(e) || Is<lobby::JoinRefused>(e); };
    lobby::Event answer;
    if (!AwaitOpening(isAnswer, error, &answer))
        return false;
    const auto *accepted = std::get_if<lobby::JoinAccepted>(&answer);
    if (!accepted)
    {
        error = "game " + std::to_string(options.joinSlot) +
                " refused the join (there is no such game, or it is full or started)";
        return false;
    }
    // No ping has gone out yet, so UserListDone cannot have run with the capacity still 0.
    capacity = accepted->capacity;
    Say("joined game %d for %d players", options.joinSlot, capacity);
    return true;
}

bool Session::AwaitOpening(bool (*isReply)(const lobby::Event &), std::string &error,
                           lobby::Event *reply)
{
    // One deadline covers the whole wait, so unrelated messages use up the time instead of
    // restarting it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(OpeningReplyMs);
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const lobby::EventResult next = client.NextEvent(int(std::max<long long>(0, left.count())));
        if (next.status == lobby::ReadStatus::Timeout)
        {
            error = "the server did not answer in time";
            return false;
        }
        if (next.status != lobby::ReadStatus::Message)
        {
            error = "the server closed the connection";
            return false;
        }
        // Handled before the test, so that the reply's effects, such as a filled listed, are in
        // place when the caller continues.
        Handle(next.event, Clock::now());
        if (isReply(next.event))
        {
            if (reply)
                *reply = next.event;
            return true;
        }
    }
}

bool Session::Poll(Clock::time_point now)
{
    for (int i = 0; i < MessagesPerPoll; ++i)
    {
        const lobby::EventResult next = client.NextEvent(0);
        if (next.status == lobby::ReadStatus::Timeout)
            break;
        if (next.status != lobby::ReadStatus::Message)
            return false;
        Handle(next.event, now);
    }
    // Only one request is open at a time, since pingSent and collecting serve a single cycle.
    // nextPing starts at the clock's epoch, so a Poll after Join pings without delay.
    return pingOutstanding || now < nextPing || Ping(now);
}

std::vector<Notice> Session::TakeNotices()
{
    std::vector<Notice> taken;
    // The swap empties notices, so each one is handed out once.
    taken.swap(notices);
    return taken;
}

bool Session::Ping(Clock::time_point now)
{
    pingOutstanding = true;
    listing = false;
    pingSent = now;
    // The order matters: the game list's header is what ends the user list in Handle.
    return client.RequestUserList() && client.RequestGameList();
}

void Session::Handle(const lobby::Event &event, Clock::time_point now)
{
    // A cycle runs from the user list's header, through its entries, to the game list's header.
    // Entries gather in collecting, so listed stays the last complete list meanwhile.
    if (Is<lobby::UserListHeader>(event) && pingOutstanding)
    {
        listing = true;
        collecting.clear();
    }
    else if (const auto *entry = std::get_if<lobby::UserListEntry>(&event); entry && listing)
        collecting.insert(entry->id);
    else if (Is<lobby::GameListHeader>(event) && listing)
        UserListDone(now);
    else if (const auto *start = std::get_if<lobby::GameStart>(&event))
    {
        phase = Phase::Playing;
        Say("the game starts on map %s", protocol::VisibleText(start->map).c_str());
    }
    else if (const auto *info = std::get_if<lobby::PlayerInfo>(&event))
    {
        roster.Add(info->id, info->name, info->playerText);
        Say("player %d is %s in %s", info->id, protocol::VisibleText(info->name).c_str(),
            protocol::VisibleText(info->playerText).c_str());
    }
    else if (const auto *damage = std::get_if<lobby::Damage>(&event))
        Damaged(damage->target, damage->health);
    else if (const auto *chat = std::get_if<lobby::Chat>(&event))
        Say("chat: %s", protocol::VisibleText(chat->text).c_str());
}

void Session::Damaged(int id, int health)
{
    const Player *player = roster.Find(id);
    // Damage to someone unknown or already out is dropped here. Below, a false from SetHealth can
    // therefore only mean that the player is still in, and Out is noticed once.
    if (!player || !player->present)
        return;
    const std::string name = protocol::VisibleText(player->name);
    if (!roster.SetHealth(id, health))
    {
        notices.push_back({Notice::Hit, id});
        Say("%s is hit: health %d", name.c_str(), health);
        return;
    }
    notices.push_back({Notice::Out, id});
    if (id == client.Id())
    {
        phase = Phase::Out;
        Say("you are out (health %d)", health);
    }
    else
        Say("%s is out (health %d)", name.c_str(), health);
}

void Session::UserListDone(Clock::time_point now)
{
    // Measured to the time Handle was given, so during play it includes the wait for the next
    // Poll.
    latencyMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(now - pingSent).count());
    listed = collecting;
    pingOutstanding = listing = false;
    // Counted from the reply, not the request: while waiting, a 40 ms round trip gives a ping
    // about every 290 ms.
    nextPing = now + (phase == Phase::Waiting ? WaitingPingInterval : PlayingPingInterval);
    if (phase == Phase::Waiting && !readied && int(listed.size()) >= capacity)
    {
        const std::string colour =
            options.colour.empty() ? DefaultColourName(client.Id()) : options.colour;
        // Keeps the result, so a Ready that returns false is tried again after the next list.
        readied = client.Ready(colour);
        Say("the game holds all %d players: ready in %s", capacity, colour.c_str());
    }
    // Out of the game the user list is the lobby's, which lists nobody.
    if (phase != Phase::Playing)
        return;
    for (const int id : roster.KeepOnly(listed))
    {
        notices.push_back({Notice::Left, id});
        // Find cannot return null here, because KeepOnly leaves the entries of the gone in the
        // roster.
        Say("%s left the game", protocol::VisibleText(roster.Find(id)->name).c_str());
    }
}

void Session::SendState(const std::string &datagram)
{
    client.SendDatagram(datagram);
}

bool Session::ReceiveDatagram(std::string &datagram, int timeoutMs)
{
    return client.ReceiveDatagram(datagram, timeoutMs) == lobby::ReadStatus::Message;
}

void Session::ReportHit(int target, int points)
{
    // Callers pass the points lost as a positive number; it goes out as a change in health, so 10
    // becomes -10.
    client.ReportDamage(target, -points);
}

void Session::Leave()
{
    // QUIT needs the connection, so it goes first.
    client.Quit();
    client.Disconnect();
}

} // namespace arena
