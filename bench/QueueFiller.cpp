// Filling the queues: chats that stop the senders, datagrams, then refusals to the bound.
#include "QueueFiller.h"

#include "ChatPacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// The smallest reply a player can make the server queue in a game: the refusal of a join,
// 02 06 6E and its terminator, to the one who asked. JOIN_GAME for game 0 is the header alone.
const std::string Refusal = "\x02\x06n";
const std::string JoinRequest = "\x01\x06";
constexpr long RefusalBytes = 4;
// The longest chat: it reaches every player of the game.
const std::string FillChat = "\x01\x0d" + std::string(lobby::MaxMessageLength - 2, 'f');
constexpr long ChatBytes = lobby::MaxMessageLength + 1;
// Large batches until a first sender is stuck, then one chat at a time, so that few chats wait
// in any queue once all are stuck.
constexpr long ChatsPerBatch = 16;
constexpr long MostChats = 2048; // 8 MiB for each player, past any socket buffer
constexpr int HandledMs = 60000;
// Long enough for a sender that is not stuck to send what it was given.
constexpr auto SendersSettle = std::chrono::milliseconds(100);
// Refusals in batches, each answered before the next, so that the log they make is read as it
// comes: a log the tool falls a second behind in drops entries, and the backlogs are told from it.
constexpr long RefusalsPerBatch = 1024;
// A receive window this small still lets a little through now and then: the backlog is topped
// up again.
constexpr int TopUps = 3;

bool SendBatch(lobby::LobbyClient &user, const std::string &message, long count)
{
    std::string batch;
    for (long i = 0; i < count; ++i)
        batch += message + '\0';
    return user.SendRaw(batch);
}
} // namespace

long LogCounter::Count(const std::string &log)
{
    for (std::size_t at = log.find(entry, from); at != std::string::npos;
         at = log.find(entry, from))
    {
        ++count;
        from = at + entry.size();
    }
    // An entry that has only begun to arrive is looked for again next time.
    if (log.size() >= entry.size())
        from = std::max(from, log.size() - entry.size() + 1);
    return count;
}

QueueFiller::QueueFiller(Target &server, const Users &users)
    : server(server), users(users), chatsHandled("I got this: " + FillChat.substr(0, 2)),
      refusalsHandled("the user was refused for game 0\n")
{
    for (std::size_t i = 0; i < users.size(); ++i)
    {
        const std::string sent = "m" + std::to_string(i) + " is sent the following<";
        players.push_back(
            {LogCounter(sent + FillChat.substr(0, 2)), LogCounter(sent + Refusal + ">\n")});
    }
}

bool QueueFiller::StopEverySender()
{
    // Every user chats, each within its allowance, so that the senders fill as fast as the
    // allowance lets them.
    ChatPacer pacer(users.size());
    while (StuckSenders() < users.size())
    {
        const long batch = StuckSenders() == 0 ? ChatsPerBatch : 1;
        if (chats + batch > MostChats)
            return false;
        for (long i = 0; i < batch; ++i)
            if (!SendBatch(*users[pacer.Next(FillChat.size())], FillChat, 1))
                return false;
        chats += batch;
        if (!AwaitHandled(chatsHandled, chats))
            return false;
        std::this_thread::sleep_for(SendersSettle);
        Refresh();
    }
    return true;
}

void QueueFiller::FillDatagramQueues(int backlog)
{
    const int others = static_cast<int>(users.size()) - 1;
    for (int round = 0; round < backlog / others + 2; ++round)
    {
        for (const auto &user : users)
            user->SendDatagram("stuck");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool QueueFiller::FillTextBacklogs(long bound)
{
    // Twice the batches that fill an empty backlog: a sender lets a little through now and then.
    const long mostBatches = 2 * (bound / RefusalBytes / RefusalsPerBatch + 1);
    for (int round = 0; round < TopUps; ++round)
    {
        long sent = 1;
        for (long batch = 0; batch < mostBatches && sent > 0; ++batch)
        {
            Refresh();
            sent = 0;
            for (std::size_t i = 0; i < users.size(); ++i)
            {
                const long count =
                    std::clamp((bound - Backlog(players[i])) / RefusalBytes, 0L, RefusalsPerBatch);
                if (count > 0 && !SendBatch(*users[i], JoinRequest, count))
                    return false;
                players[i].refusalsSent += count;
                sent += count;
            }
            refusals += sent;
            if (!AwaitHandled(refusalsHandled, refusals))
                return false;
        }
        std::this_thread::sleep_for(SendersSettle);
    }
    return true;
}

long QueueFiller::LeastBacklog()
{
    Refresh();
    long least = Backlog(players.front());
    for (const Player &player : players)
        least = std::min(least, Backlog(player));
    return least;
}

void QueueFiller::Refresh()
{
    // A condition that always holds: a look at the log as it is, without copying it.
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

std::size_t QueueFiller::StuckSenders() const
{
    return static_cast<std::size_t>(std::count_if(players.begin(), players.end(),
                                                  [&](const Player &player)
                                                  { return player.chatsTakenCount < chats; }));
}

long QueueFiller::Backlog(const Player &player) const
{
    return (chats - player.chatsTakenCount) * ChatBytes +
           (player.refusalsSent - player.refusalsTakenCount) * RefusalBytes;
}

bool QueueFiller::AwaitHandled(LogCounter &handled, long count)
{
    return server.process.WaitUntil(
        [&](const std::string &log) { return handled.Count(log) >= count; }, HandledMs);
}
