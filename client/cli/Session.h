// A running lobby-client: typed commands from an input stream on the calling thread, the
// server's messages shown by a reader thread.
#pragma once

#include "client/LobbyClient.h"
#include "client/cli/Commands.h"
#include "client/cli/Console.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <istream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace lobby::cli
{

// Exit statuses of lobby-client.
constexpr int ExitOk = 0;
constexpr int ExitConnection = 1; // cannot connect, or the connection was lost
constexpr int ExitUsage = 2;

class Session
{
public:
    // client is connected; name is the user's, put before every chat text it sends.
    Session(LobbyClient &client, std::string name, Console &console);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Runs the commands of input until /quit or its end, then waits for the replies to what was
    // sent and quits the lobby. Returns ExitOk; a lost connection ends the process with
    // ExitConnection from whichever thread sees it.
    int Run(std::istream &input);

private:
    void ReadEvents();
    void Show(const Event &event);
    void ConnectionEnded(ReadStatus status);
    void Execute(const Command &command);
    bool Send(const Command &command);
    // Sends JOIN_GAME, noting which game its reply will answer.
    bool Join(int slot);
    // Sends the drain request and waits for its reply, then QUIT.
    void Leave();

    LobbyClient &client_;
    const std::string name_;
    Console &console_;
    std::thread reader_;
    std::atomic<bool> stop_{false};

    std::mutex mutex_; // guards what follows; taken before the console's lock, never after
    std::condition_variable changed_;
    // The games that the outstanding JOIN_GAME requests asked for: the server answers them in
    // order, and its reply does not name the game.
    std::deque<int> pendingJoins_;
    std::map<int, std::string> names_; // from the last user list and the last game start
    bool drained_ = false;
    bool leaving_ = false;    // QUIT is on its way: the connection is expected to close
    bool readerDone_ = false; // the reader has seen the connection close
};

} // namespace lobby::cli
