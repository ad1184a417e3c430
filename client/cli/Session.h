// A running lobby-client: typed commands on the calling thread, the server's messages shown by a
// reader thread, and game datagrams by a third once the user has opened its datagram socket.
//
// The server answers a user's requests in order, and a list reply has no end: a header, then one
// message per entry. So every command that waits for replies sends its requests followed by a
// JOIN_GAME for game slot -1, which never exists: when that refusal is back, every list before it
// is complete. Such a group of requests is a round; the answer to the command is given when its
// round is complete, and the next command is taken once no round is outstanding.
#pragma once

#include "client/LobbyClient.h"
#include "client/cli/Commands.h"
#include "client/cli/Console.h"
#include "client/cli/LineEditor.h"
#include "client/cli/OwnGame.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <istream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lobby::cli
{

// Exit statuses of lobby-client.
constexpr int ExitOk = 0;
constexpr int ExitConnection = 1; // cannot connect, or the connection was lost
constexpr int ExitUsage = 2;

// One reply of a round: a list, or the answer to a join.
struct Reply
{
    MessageType type;
    std::vector<UserListEntry> users; // USER_LIST
    std::vector<GameListEntry> games; // GAME_LIST
    int capacity = -1;                // JOIN_GAME: the game's capacity, -1 when refused
};

struct Round
{
    int joins = 0; // join replies that come before the closing refusal
    std::vector<Reply> replies;
    std::vector<Damage> damages; // seen while the round was out
    std::function<void(const Round &round)> finish;
};

class Session
{
public:
    // client is connected; name is the user's, put before every chat text it sends.
    Session(LobbyClient &client, std::string name, Console &console);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Runs the typed commands (from the editor, or else from input) until /quit or the end,
    // then waits for the replies to what was sent and quits the lobby. Returns ExitOk; a lost
    // connection ends the process with ExitConnection from whichever thread sees it.
    int Run(LineEditor *editor, std::istream &input);

private:
    // Main thread.
    void Execute(const Command &command);
    void Create(const Command &command);
    void Join(int slot);
    void Leave(int slot);
    void Ready(const std::string &text);
    void ReportDamage(int target, int amount);
    void SendDatagram(const std::string &bytes);
    void ShowDatagrams(bool on);
    bool OpenDatagrams();
    // Sends the requests and the closing join; finish runs on the reader thread with the
    // replies, under mutex_.
    void StartRound(const std::vector<std::string> &requests, int joins,
                    std::function<void(const Round &round)> finish);
    void AwaitRounds();
    void Send(const std::string &request);
    void Answer(const std::string &line, Tone tone = Tone::Answer);
    // Sends the closing round and waits for it, then QUIT.
    void Quit();

    // Reader threads; under mutex_.
    void ReadEvents();
    void ReadDatagrams();
    void Show(const Event &event);
    // True when the event is a reply of the oldest round; it is then kept with that round.
    bool TakeReply(const Event &event);
    // Shows what is not a reply (and damage, which a round also notes).
    void Notice(const Event &event);
    void ShowWho(const Round &round);
    void ShowGames(const Round &round);
    void ShowCreated(const Command &command, const Round &round);
    void ShowJoined(int slot, const Round &round);
    void GameStarted(const GameStart &start);
    void PlayerJoinsStart(const PlayerInfo &player);
    void Damaged(const Damage &damage);
    void Heard(const Chat &chat);
    void LeftGame();
    void ConnectionEnded(ReadStatus status);

    LobbyClient &client_;
    const std::string name_;
    Console &console_;
    std::thread reader_;
    std::thread datagramReader_; // once the datagram socket is open
    std::atomic<bool> stop_{false};
    std::atomic<bool> showDatagrams_{false};

    std::mutex mutex_; // guards what follows; taken before the console's lock, never after
    std::condition_variable changed_;
    std::deque<Round> rounds_; // outstanding, oldest first
    OwnGame game_;
    std::set<std::string> heard_; // names seen in lobby chat, as their senders gave them
    bool leaving_ = false;        // QUIT is on its way: the connection is expected to close
    bool readerDone_ = false;     // the reader has seen the connection close
};

} // namespace lobby::cli
