// Shared set-up and checks of the integration tests.
#include "ServerFixture.h"

#include <ShowRead.h>
#include <protocol/VisibleText.h>

#include <cstdio>

using lobby::Connection;
using lobby::LobbyClient;

namespace
{

constexpr int StartUpMs = 30000; // a first start under Wine is slow
constexpr std::size_t LogTailBytes = 6000;

// Searched for as plain substrings of the server's standard error; a single hit fails the test.
const char *const SanitizerMarkers[] = {"ThreadSanitizer", "AddressSanitizer",
                                        "runtime error:", "LeakSanitizer"};

} // namespace

// A fatal failure here makes the framework skip the test body but still run TearDown.
void ServerTest::SetUp()
{
    std::string error;
    ASSERT_TRUE(server_.Start(error, serverArguments_)) << error;
    ASSERT_TRUE(server_.WaitForLog("done.\n", StartUpMs)) << "server did not start:\n"
                                                          << server_.Log() << server_.ErrorOutput();
}

void ServerTest::TearDown()
{
    // Stopping comes first because it collects the rest of the output and decides whether the
    // server had already ended. Reports that a sanitizer prints at exit are caught this way too.
    server_.Stop();
    EXPECT_FALSE(server_.ExitedEarly())
        << "the server ended by itself, wait status " << server_.ExitStatus();
    const std::string errors = server_.ErrorOutput();
    for (const char *marker : SanitizerMarkers)
    {
        EXPECT_EQ(errors.find(marker), std::string::npos) << "sanitizer report:\n" << errors;
    }
    if (HasFailure())
    {
        const std::string log = server_.Log();
        // The sizes are unsigned, so a short log must not be subtracted from. A log of 10000 bytes
        // is shown from 4000 on, one of 500 from 0.
        const std::size_t from = log.size() > LogTailBytes ? log.size() - LogTailBytes : 0;
        std::fprintf(stderr, "--- end of the server log ---\n%s\n---\n", log.c_str() + from);
    }
}

// Fatal assertions need a void function, so failures are recorded with ADD_FAILURE and null is
// returned; callers must check the pointer before using it.
std::unique_ptr<LobbyClient> ServerTest::Connect(const std::string &name,
                                                 lobby::ClientOptions options)
{
    // Counted first: a slot's earlier user of the same name has left the same entry in the log.
    const std::string log = server_.Log();
    auto client = std::make_unique<LobbyClient>(std::move(options));
    if (!client->Connect(name))
    {
        ADD_FAILURE() << name << " cannot connect: " << client->Error();
        return nullptr;
    }
    // The log shows the name with its controls made visible.
    const std::string connected = "All done connecting user " + std::to_string(client->Id()) +
                                  protocol::VisibleText(name) + "\n";
    // If the log already held this entry once, the wait is for the second one; waiting for the
    // first would return at once, before this client is accepted.
    if (!server_.WaitForLog(connected, ReplyMs, Occurrences(log, connected) + 1))
    {
        ADD_FAILURE() << "the server did not log " << connected;
        return nullptr;
    }
    return client;
}

// A failure is recorded but not fatal: the caller still gets a Connection, then around a socket
// that is not open.
Connection ServerTest::Open(int port, const std::string &localHost)
{
    std::string error;
    net::Address server;
    EXPECT_TRUE(net::Resolve("127.0.0.1", port, server, error)) << error;
    net::Socket socket = net::ConnectTcp(server, localHost, ReplyMs, 0, error);
    EXPECT_TRUE(socket.IsOpen()) << "port " << port << ": " << error;
    return Connection(std::move(socket));
}

void ServerTest::StartGame(const std::vector<LobbyClient *> &players, int gameSlot)
{
    // The leading :: selects the free function; without it the name would find this member. A
    // non-empty result is the failure's description.
    const std::string failure = ::StartGame(players, gameSlot);
    ASSERT_TRUE(failure.empty()) << failure;
}

std::string Next(LobbyClient &client, int timeoutMs)
{
    return ShowRead(client.ReadMessage(timeoutMs));
}

std::string Next(Connection &connection, int timeoutMs)
{
    return ShowRead(connection.Read(timeoutMs));
}

std::string NextDatagram(LobbyClient &client, int timeoutMs)
{
    std::string datagram;
    // A braced list is evaluated from left to right, so the datagram has been filled by the time
    // it is copied as the second element.
    return ShowRead({client.ReceiveDatagram(datagram, timeoutMs), datagram});
}

void ServerTest::ExpectNothingQueued(LobbyClient &client)
{
    // No game has slot -1, so the refusal is the one reply, whether the user is in a game or not.
    ASSERT_TRUE(client.JoinGame(-1)) << client.Error();
    // Replies arrive in order, so any message queued earlier would be read here and fail the
    // comparison.
    ASSERT_EQ(Next(client), "\x02\x06n");
    // The log is shared by all clients, so the counter is too: the third call in a test waits for
    // the third refusal, whichever client made it.
    ASSERT_TRUE(server_.WaitForLog("the user was refused for game -1\n", ReplyMs, ++roundTrips_));
}

std::string Datagram(unsigned sequence, char fill)
{
    std::string datagram(lobby::DatagramSize, fill);
    for (int i = 0; i < 4; ++i)
    {
        // The shifts run 24, 16, 8, 0. Sequence 666 is 0x29A and gives the bytes 00 00 02 9A.
        datagram[i] = static_cast<char>((sequence >> (24 - 8 * i)) & 0xFF);
    }
    return datagram;
}

unsigned SequenceOf(const std::string &datagram)
{
    unsigned sequence = 0;
    for (int i = 0; i < 4 && i < static_cast<int>(datagram.size()); ++i)
    {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed. 00 00
        // 02 9A gives 2 * 256 + 154 = 666; a datagram under four bytes uses what it has, an empty
        // one gives 0.
        sequence = (sequence << 8) | static_cast<unsigned char>(datagram[i]);
    }
    return sequence;
}

::testing::AssertionResult ServerTest::LogShows(const std::vector<std::string> &entries)
{
    // Rewritten on each failed attempt, so it names the entry lacking in the latest log that was
    // examined.
    std::string missing;
    const auto inOrder = [&](const std::string &log)
    {
        std::size_t at = 0;
        for (const std::string &entry : entries)
        {
            at = log.find(entry, at);
            if (at == std::string::npos)
            {
                missing = entry;
                return false;
            }
            // Continues behind the match, so an entry listed twice must occur twice.
            at += entry.size();
        }
        return true;
    };
    if (server_.WaitUntil(inOrder, ReplyMs))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the log lacks \"" << missing << "\" in its place";
}

PortHolder::PortHolder(Kind kind, int port)
    : socket_(kind == Kind::Tcp ? net::OpenTcp() : net::OpenUdp())
{
    // An earlier test's connections may linger on the TCP port; a listener still blocks the
    // server's bind. A UDP port shared by two reusing sockets would not be blocked at all.
    if (kind == Kind::Tcp)
        net::AllowRebind(socket_.Get());
    // Nothing is reported from here: on failure the socket is closed and Holds() returns false,
    // which the test has to assert.
    if (!net::Bind(socket_.Get(), net::AnyInterface(port)) ||
        (kind == Kind::Tcp && !net::Listen(socket_.Get(), 1)))
        socket_.Close();
}
