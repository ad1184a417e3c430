// The two-connection handshake: the bytes of RECONNECT_PORT, the log of every step, a first
// message that is wrong or never completes, and a second connection from another host.
#include "ServerFixture.h"

using lobby::Connection;
using lobby::EncodeEstablishConnection;
using lobby::EncodeUserList;
using lobby::LobbyClient;
using lobby::SetupPort;
using lobby::TcpPortBase;

namespace
{

// Appends the zero byte that ends a message, for bytes that go out through SendRaw. The one case
// below that skips this helper is a message cut off before its end.
std::string Terminated(std::string message)
{
    message.push_back('\0');
    return message;
}

} // namespace

class HandshakeTest : public ServerTest, public ::testing::WithParamInterface<std::string>
{
};

// Plays the handshake by hand on bare connections rather than through Connect, so that each reply
// can be compared byte for byte.
TEST_P(HandshakeTest, TellsTheOwnPortAndLogsEveryStep)
{
    const std::string name = GetParam();
    Connection setup = Open(SetupPort);
    ASSERT_TRUE(setup.Send(EncodeEstablishConnection(name)));
    // The literal is split because a hex escape swallows every hex digit after it: "\x0355570"
    // would be one escape. The digits depend on the slot: 55570 for user 0 here, 55581 for user 1
    // in the last test.
    ASSERT_EQ(Next(setup), "\x02\x03"
                           "55570");
    Connection own = Open(TcpPortBase);
    // A setup connection still open would read as "<timed out>" after ReplyMs, so this fails
    // rather than hangs.
    EXPECT_EQ(Next(setup), "<closed>") << "the setup connection outlived the own connection";
    ASSERT_TRUE(own.Send(EncodeUserList()));
    EXPECT_EQ(Next(own), "\x02\x04");

    ASSERT_TRUE(server_.WaitForLog("total = 1\n", ReplyMs));
    // Each LogShows call searches from the start of the log, so the two lists below are ordered
    // within themselves but not against each other.
    EXPECT_TRUE(LogShows({"Initializing socket connection: ports# <5555> connection setup\n",
                          "done.\n", "detected connection..\n", "the userID for this user is: 0\n",
                          "launching thread for 0 and the ID I have is: 0\n",
                          "we are waiting for the connection...\n",
                          "reciving client response hooked up <\x01\x01" + name + ">\n",
                          "now receiving connection extablish <\x01\x01" + name + ">\n",
                          "sending the poor sucker this <\x02\x03"
                          "55570>\n",
                          "wainting for connection from userID: 0\n",
                          "Listining for reconnection to the final TCP socket!",
                          "All done connecting user 0" + name + "\n"}));
    EXPECT_TRUE(LogShows({"\n___________________\n", "-    User List    -\n",
                          "-------------------\n", "ID: 0   Name: " + name + "\n", "total = 1\n"}));
}

INSTANTIATE_TEST_SUITE_P(Names, HandshakeTest, ::testing::Values("alice", ""),
                         [](const ::testing::TestParamInfo<std::string> &info)
                         { return info.param.empty() ? std::string("EmptyName") : info.param; });

struct FailedEstablish
{
    const char *label;
    std::string bytes; // sent on the setup connection, which is then closed
    // The log line that tells how this case failed.
    std::string entry;
};

class FailedEstablishTest : public ServerTest, public ::testing::WithParamInterface<FailedEstablish>
{
};

// The failed client is the first of a fresh server and so takes slot 0. Bob gets id 0 only if that
// slot was given back; otherwise he would be user 1.
TEST_P(FailedEstablishTest, ReleasesTheSlotForTheNextClient)
{
    {
        // The inner block closes the connection at its end. For the message without a terminator,
        // that close is what ends the server's wait for more bytes.
        Connection setup = Open(SetupPort);
        ASSERT_TRUE(setup.SendRaw(GetParam().bytes));
    }
    ASSERT_TRUE(server_.WaitForLog(GetParam().entry, ReplyMs));
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->Id(), 0);
    ASSERT_TRUE(server_.WaitForLog("total = 1\n", ReplyMs));
    const std::string log = server_.Log();
    EXPECT_TRUE(LogShows(
        {GetParam().entry, "the user has been dropped\n", "ID: 0   Name: bob\n", "total = 1\n"}));
    // The leading newline restricts the count to entries at the start of a line; the one expected
    // is bob's.
    EXPECT_EQ(Occurrences(log, "\nID: "), 1) << "the failed client was listed";
}

// The first two cases each have one byte of the expected \x01\x01 right and the other wrong, so
// both bytes must be checked. The third starts correctly but is never terminated.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedEstablishTest,
    ::testing::Values(
        FailedEstablish{"OtherType", Terminated("\x01\x04"),
                        "Wrong Message! Expected 'Establish Connection' got <\x01\x04>\n"},
        FailedEstablish{"FromServer", Terminated("\x02\x01x"),
                        "Wrong Message! Expected 'Establish Connection' got <\x02\x01x>\n"},
        FailedEstablish{"ClosedBeforeTheTerminator",
                        "\x01\x01"
                        "ali",
                        "got error on recv call  \n"}),
    ByLabel());

// The client's handshake is taken step by step, so that the intruder can connect between the port
// being told and alice using it.
TEST_F(ServerTest, OwnPortRefusesAnotherHostAndWaitsForTheClient)
{
    LobbyClient alice;
    ASSERT_TRUE(alice.OpenSetupConnection()) << alice.Error();
    ASSERT_TRUE(alice.Establish("alice")) << alice.Error();
    Connection intruder = Open(alice.OwnPort(), "127.0.0.2");
    EXPECT_EQ(Next(intruder), "<closed>");
    ASSERT_TRUE(alice.OpenOwnConnection()) << alice.Error();
    ASSERT_TRUE(server_.WaitForLog("All done connecting user 0alice\n", ReplyMs));
    ExpectNothingQueued(alice);
}

TEST_F(ServerTest, OwnPortThatCannotBeBoundIsPassedOver)
{
    {
        // Taken before alice connects, so slot 0 fails at its bind. At the end of the block alice
        // is destroyed first, then the port is released.
        PortHolder taken(PortHolder::Kind::Tcp, TcpPortBase);
        ASSERT_TRUE(taken.Holds());
        std::unique_ptr<LobbyClient> alice = Connect("alice");
        ASSERT_TRUE(alice);
        EXPECT_EQ(alice->Id(), 1);
        EXPECT_TRUE(LogShows({"the userID for this user is: 0\n",
                              "Error:  Unable to bind socket to individual user! <0>\n",
                              "the user has been dropped\n", "the userID for this user is: 1\n",
                              "sending the poor sucker this <\x02\x03"
                              "55581>\n"}));
        // The client must not be told of a port that the server failed to bind.
        EXPECT_EQ(Occurrences(server_.Log(), "sending the poor sucker this <\x02\x03"
                                             "55570>"),
                  0);
    }
    // Tried again for the next client, now that the port is free.
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->Id(), 0);
}
