// Brings every queue of a game's players to its bound, for the load tool's memory figure: ten
// players who never read their connection, each with its text backlog at the most it can hold
// for good (above the read mark a reader is cut off) in the smallest replies the server sends,
// and its datagram queue full. The backlog is told from the
// server's log, since a sender logs every text it takes off its queue.
#pragma once

#include "LoadTargets.h"

#include <string>
#include <vector>

// Occurrences of one entry in a growing log, each counted once, without reading the whole log
// again each time it has grown.
class LogCounter
{
public:
    explicit LogCounter(std::string entry) : entry(std::move(entry)) {}
    long Count(const std::string &log);

private:
    std::string entry;
    std::size_t from = 0;
    long count = 0;
};

class QueueFiller
{
public:
    // The users are in one running game and named m0, m1, ...; none of them ever reads.
    QueueFiller(Target &server, const Users &users);

    // Long chats to everyone, from every user in turn within its allowance, until every sender
    // is stuck in a send: every socket buffer on the way is full, and from then on what is
    // queued stays queued.
    bool StopEverySender();
    // Each player's datagrams go into the other players' queues, which no sender empties now.
    void FillDatagramQueues(int backlog);
    // Refusals of joins, each player's own, up to this bound of each text backlog; a bound no
    // higher than the read mark, since past it the player's requests are not read.
    bool FillTextBacklogs(long bound);
    // The smallest text backlog, in bytes, as the log tells it now.
    long LeastBacklog();

private:
    struct Player
    {
        LogCounter chatsTaken;
        LogCounter refusalsTaken;
        long chatsTakenCount = 0;
        long refusalsTakenCount = 0;
        long refusalsSent = 0;
    };

    // Brings the taken counts up to date with the log.
    void Refresh();
    std::size_t StuckSenders() const;
    long Backlog(const Player &player) const;
    bool AwaitHandled(LogCounter &handled, long count);

    Target &server;
    const Users &users;
    LogCounter chatsHandled;
    LogCounter refusalsHandled;
    std::vector<Player> players;
    long chats = 0;
    long refusals = 0;
};
