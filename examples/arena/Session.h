// The arena's side of the lobby, all through the client library: connect, create or join a
// game, ready once the game holds all its players, follow the start, the players and their
// health, and carry the state datagrams. Nothing here waits for the server during play: Poll
// takes what has arrived and returns.
#pragma once

#include "Options.h"
#include "Roster.h"

#include <client/LobbyClient.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace arena
{

using Clock = std::chrono::steady_clock;

enum class Phase
{
    Waiting, // in the lobby or in a game that has not started
    Playing,
    Out, // taken out of the running game at 0 health
};

// What happened to a player since the last Poll, for the picture and the HUD.
struct Notice
{
    enum Kind
    {
        Hit,  // its health went down and it is still in
        Out,  // its health reached 0: the server took it out
        Left, // it is no longer in the game's user list
    } kind;
    int id;
};

class Session
{
public:
    explicit Session(const Options &options);

    // The handshake, the datagram socket and the create or join; false, with error saying
    // why, when the server cannot be reached, refuses the join or makes no game.
    bool Open(std::string &error);

    // Handles every server message that has arrived, asks for the game's user list now and
    // then (to ready, to see who has left, and to measure the round trip) and readies once the
    // game is full. False once the connection is lost.
    bool Poll(Clock::time_point now);
    std::vector<Notice> TakeNotices();

    Phase CurrentPhase() const { return phase; }
    int SelfId() const { return client.Id(); }
    const Roster &Players() const { return roster; }
    int Capacity() const { return capacity; }
    int Listed() const { return int(listed.size()); }
    // The last round trip of a user-list request, negative before the first.
    int LatencyMs() const { return latencyMs; }

    void SendState(const std::string &datagram);
    // The next datagram, waiting for it up to timeoutMs (0: only one that has arrived).
    bool ReceiveDatagram(std::string &datagram, int timeoutMs = 0);
    void ReportHit(int target, int points);
    // QUIT: the server takes the user out of its game and closes the connection.
    void Leave();

private:
    bool Create(std::string &error);
    bool Join(std::string &error);
    // Handles what arrives until the reply to a request made while opening (kept in reply
    // when asked for); false on a time-out or a close.
    bool AwaitOpening(bool (*isReply)(const lobby::Event &), std::string &error,
                      lobby::Event *reply = nullptr);
    bool Ping(Clock::time_point now);
    void Handle(const lobby::Event &event, Clock::time_point now);
    void Damaged(int id, int health);
    void UserListDone(Clock::time_point now);

    Options options;
    lobby::LobbyClient client;
    Phase phase = Phase::Waiting;
    Roster roster;
    int capacity = 0;
    bool readied = false;

    // A user-list request and the game-list request after it: the game list's header marks
    // the end of the user list, which has no end of its own.
    bool pingOutstanding = false;
    bool listing = false;
    Clock::time_point pingSent, nextPing;
    std::set<int> collecting, listed;
    int latencyMs = -1;

    std::vector<Notice> notices;
};

} // namespace arena
