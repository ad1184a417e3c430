// The server's limits: clients that stall either half of the handshake, over-long messages, a
// reader that never reads (text backlog) and a player that never sends (datagram backlog).
#include "ServerFixture.h"

#include <vector>

using lobby::ClientOptions;
using lobby::Connection;
using lobby::LobbyClient;
using lobby::SetupPort;

TEST_F(ServerTest, SilentSetupClientIsDroppedWhileTheNextIsServed)
{
    Connection silent = Open(SetupPort);
    ASSERT_TRUE(server_.WaitForLog("we are waiting for the connection...\n", ReplyMs));
    // Read beside the silent one: served at once, in the next slot.
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->Id(), 1);
    EXPECT_EQ(Occurrences(server_.Log(), "got error on recv call  \n"), 0);
    EXPECT_EQ(Next(silent, BoundMs), "<closed>");
    EXPECT_TRUE(
        LogShows({"the userID for this user is: 0\n", "we are waiting for the connection...\n",
                  "reciving client response hooked up <\x01\x01"
                  "bob>\n",
                  "got error on recv call  \n", "the user has been dropped\n"}));
    ExpectNothingQueued(*bob);
}

TEST_F(ServerTest, ClientThatNeverReconnectsIsDropped)
{
    LobbyClient alice;
    ASSERT_TRUE(alice.OpenSetupConnection()) << alice.Error();
    ASSERT_TRUE(alice.Establish("alice")) << alice.Error();
    std::unique_ptr<LobbyClient> carol = Connect("carol");
    ASSERT_TRUE(carol) << "another client waited for alice";
    EXPECT_EQ(carol->Id(), 1);

    ASSERT_TRUE(server_.WaitForLog("Error:  Unable to accept users connection! <0>\n", BoundMs));
    EXPECT_EQ(Next(alice.SetupConnection()), "<closed>");
    ASSERT_TRUE(server_.WaitForLog("the user has been dropped\n", ReplyMs));
    EXPECT_TRUE(LogShows({"wainting for connection from userID: 0\n",
                          "Error:  Unable to accept users connection! <0>\n",
                          "the user has been dropped\n"}));
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(bob) << "the dropped user's slot or port was not freed";
    EXPECT_EQ(bob->Id(), 0);
    ExpectNothingQueued(*bob);
    ExpectNothingQueued(*carol);
}

struct LengthCase
{
    const char *label;
    bool onSetupConnection;
    std::size_t length; // of the message, terminator not counted
    bool accepted;
};

class MessageLengthTest : public ServerTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P(MessageLengthTest, LongerThanTheBoundDropsTheSender)
{
    const LengthCase &c = GetParam();
    if (c.onSetupConnection)
    {
        Connection setup = Open(SetupPort);
        const std::string establish = "\x01\x01" + std::string(c.length - 2, 'n');
        setup.SendRaw(establish + '\0');
        EXPECT_EQ(Next(setup), c.accepted ? "\x02\x03"
                                            "55570"
                                          : "<closed>");
        if (!c.accepted)
        {
            EXPECT_TRUE(server_.WaitForLog("got error on recv call  \n", ReplyMs));
        }
        return;
    }
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    ASSERT_TRUE(alice);
    const std::string chat = "\x01\x0d" + std::string(c.length - 2, 'x');
    alice->SendRaw(chat + '\0'); // the server may close before it has taken every byte
    EXPECT_EQ(Next(*alice), c.accepted ? chat : "<closed>");
    if (!c.accepted)
    {
        ASSERT_TRUE(server_.WaitForLog("the user has been dropped\n", ReplyMs));
        EXPECT_TRUE(LogShows({ConnectionLost, "the user has been dropped\n"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageLengthTest,
    ::testing::Values(LengthCase{"OwnConnectionAtTheBound", false, 4096, true},
                      LengthCase{"OwnConnectionPastTheBound", false, 4097, false},
                      LengthCase{"SetupConnectionAtTheBound", true, 4096, true},
                      LengthCase{"SetupConnectionPastTheBound", true, 4097, false}),
    ByLabel());

TEST_F(ServerTest, ReaderThatNeverReadsIsDroppedAtTheTextBacklog)
{
    // Each USER_LIST of three bytes brings back the long name: the backlog grows quickly while
    // the server has little to read.
    ClientOptions sleepy;
    sleepy.tcpReceiveBuffer = 1; // the kernel's minimum
    const std::string longName(4000, 's');
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> sleeper = Connect(longName, sleepy);
    ASSERT_TRUE(alice && sleeper);
    ASSERT_TRUE(sleeper->CreateGame("nap", "bed", 2));
    // Far more than the bound plus every socket buffer on the way.
    constexpr int MostRequests = 3000;
    for (int i = 0; i < MostRequests && sleeper->RequestUserList(); ++i)
    {
        if (i % 64 == 63 && server_.WaitForLog("the user has been dropped\n", 0))
        {
            break;
        }
    }
    // Cut off once its backlog has stayed high for a while.
    ASSERT_TRUE(server_.WaitForLog("the user has been dropped\n", BoundMs));
    // Its message loop has been woken by the shut-down. (Reading up to the close could take
    // minutes: a window this small reopens only through the sender's zero-window probes.)
    EXPECT_TRUE(server_.WaitForLog(ConnectionLost, ReplyMs));
    ExpectNothingQueued(*alice);

    std::unique_ptr<LobbyClient> next = Connect("next");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Id(), sleeper->Id());
    ExpectNothingQueued(*next);
}

TEST_F(ServerTest, DatagramBacklogKeepsTheNewest)
{
    constexpr unsigned Flood = 1300;
    constexpr unsigned Burst = 100;
    constexpr std::size_t Backlog = 1024;
    ClientOptions roomy;
    roomy.udpReceiveBuffer = 4 << 20; // every datagram of the flood fits
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob", roomy);
    std::unique_ptr<LobbyClient> carol = Connect("carol", roomy);
    ASSERT_TRUE(alice && bob && carol);
    ASSERT_NO_FATAL_FAILURE(StartGame({alice.get(), bob.get(), carol.get()}));
    ASSERT_TRUE(carol->SendDatagram(Datagram(0, 'c')));
    ASSERT_TRUE(alice->SendDatagram(Datagram(0, 'a')));
    ASSERT_EQ(NextDatagram(*carol), Datagram(0, 'a'));
    ASSERT_EQ(NextDatagram(*alice), Datagram(0, 'c'));

    // Carol receives at once, so each burst she has seen whole has been relayed: the flood
    // never outruns the server's socket buffer, and bob's queue gets every datagram.
    for (unsigned first = 0; first < Flood; first += Burst)
    {
        for (unsigned sequence = first; sequence < first + Burst; ++sequence)
        {
            ASSERT_TRUE(alice->SendDatagram(Datagram(sequence, 'f')));
        }
        std::string seen;
        do
        {
            seen = NextDatagram(*carol);
        } while (seen.size() == lobby::DatagramSize && SequenceOf(seen) != first + Burst - 1);
        ASSERT_EQ(seen, Datagram(first + Burst - 1, 'f'));
    }

    ASSERT_TRUE(bob->SendDatagram(Datagram(0, 'b')));
    std::vector<unsigned> delivered;
    for (std::string datagram = NextDatagram(*bob); datagram.size() == lobby::DatagramSize;
         datagram = NextDatagram(*bob, QuietMs))
    {
        EXPECT_EQ(datagram, Datagram(SequenceOf(datagram), 'f'));
        delivered.push_back(SequenceOf(datagram));
    }
    ASSERT_EQ(delivered.size(), Backlog);
    for (std::size_t i = 0; i < Backlog; ++i)
    {
        ASSERT_EQ(delivered[i], Flood - Backlog + i) << "at " << i;
    }
}
