// The fixture of every integration test: a fresh server per test (its ports are fixed, and it
// binds them again at once), clients that speak through the client library, and shared checks.
#pragma once

#include <CaseLabel.h>
#include <LobbyScenario.h>
#include <ServerProcess.h>

#include <client/LobbyClient.h>
#include <net/Socket.h>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

constexpr int ReplyMs = ScenarioReplyMs; // anything the server is expected to send
constexpr int QuietMs = 300;             // how long to listen when nothing may arrive
constexpr int BoundMs = 10000;           // well past the server's 3 s limits

// What the server logs when a user's connection fails or sends what it cannot read.
inline const std::string ConnectionLost =
    "While running user we got some crazy response or connection severed!\n\n";

class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    // Stops the server and fails the test if it crashed or its standard error holds a
    // sanitizer report; on failure it shows the end of the log.
    void TearDown() override;

    // The whole handshake; returns once the server has accepted the own connection.
    std::unique_ptr<lobby::LobbyClient> Connect(const std::string &name,
                                                lobby::ClientOptions options = {});
    // A bare framed connection to one of the server's TCP ports, for hand-made handshakes.
    lobby::Connection Open(int port, const std::string &localHost = "");

    // Creates a game of capacity players.size() (the first player creates it, the others join),
    // opens every player's datagram socket, makes everyone ready and reads the start messages,
    // each of them checked.
    void StartGame(const std::vector<lobby::LobbyClient *> &players, int gameSlot = 0);

    // A round trip through the user's own message loop: everything the server queued to the user
    // before it has been read, every earlier request of the user has been handled, and the log
    // has been collected up to that point. Nothing else in a test may ask to join game -1.
    void ExpectNothingQueued(lobby::LobbyClient &client);

    // Waits until the log holds these entries in this order (others may come between).
    ::testing::AssertionResult LogShows(const std::vector<std::string> &entries);

    ServerProcess server_;
    std::vector<std::string> serverArguments_; // the server's command line, set before SetUp

private:
    int roundTrips_ = 0;
};

// The next message, or "<timed out>", "<closed>", "<too long>" so that a comparison shows it.
std::string Next(lobby::LobbyClient &client, int timeoutMs = ReplyMs);
std::string Next(lobby::Connection &connection, int timeoutMs = ReplyMs);
// The next datagram, or "<timed out>" / "<closed>".
std::string NextDatagram(lobby::LobbyClient &client, int timeoutMs = ReplyMs);

// A 12-byte datagram: the sequence number in its first four bytes (big-endian), then the fill.
std::string Datagram(unsigned sequence, char fill = 'd');
unsigned SequenceOf(const std::string &datagram);

// Keeps one of the server's ports taken, so that the server cannot bind it.
class PortHolder
{
public:
    enum class Kind
    {
        Tcp,
        Udp,
    };
    PortHolder(Kind kind, int port);
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;
    bool Holds() const { return socket_.IsOpen(); }

private:
    net::Socket socket_;
};
