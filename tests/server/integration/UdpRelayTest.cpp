// The game datagram relay: held until the receiver has sent one, delivered in order, only from
// the player's own host, short (even empty) ones padded, long ones dropped, game after game, and
// nothing left over from a dropped player.
#include "ServerFixture.h"

#include <chrono>
#include <optional>
#include <thread>

using lobby::LobbyClient;

namespace
{

// Long enough for the server to have read a datagram sent just before on loopback.
constexpr auto SettleTime = std::chrono::milliseconds(200);

} // namespace

// Each test starts with alice as user 0 and bob as user 1 in a started game, neither having sent a
// datagram yet.
class UdpRelayTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        alice_ = Connect("alice");
        bob_ = Connect("bob");
        ASSERT_TRUE(alice_ && bob_);
        // A fatal assertion inside StartGame returns only from StartGame, so the wrapper is needed
        // to stop here as well. The same goes for Activate in the tests.
        ASSERT_NO_FATAL_FAILURE(StartGame({alice_.get(), bob_.get()}));
    }

    // Both players send a first datagram, so that each receives from then on.
    void Activate()
    {
        // Alice's datagram is held at first, as bob has not sent one. Bob's then reaches alice at
        // once and releases hers. Reading both leaves nothing queued when the test goes on.
        ASSERT_TRUE(alice_->SendDatagram(std::string(lobby::DatagramSize, '\xff')));
        ASSERT_TRUE(bob_->SendDatagram(Datagram(0, 'b')));
        ASSERT_EQ(NextDatagram(*alice_), Datagram(0, 'b'));
        ASSERT_EQ(NextDatagram(*bob_), std::string(lobby::DatagramSize, '\xff'));
    }

    std::unique_ptr<LobbyClient> alice_;
    std::unique_ptr<LobbyClient> bob_;
};

// Silence for QuietMs shows that the three are held, and reading 1, 2, 3 afterwards shows that
// none was lost or reordered. Alice has sent already, so bob's datagram reaches her without
// waiting.
TEST_F(UdpRelayTest, DatagramsWaitUntilTheReceiverHasSentOne)
{
    for (unsigned sequence = 1; sequence <= 3; ++sequence)
    {
        ASSERT_TRUE(alice_->SendDatagram(Datagram(sequence, 'a')));
    }
    EXPECT_EQ(NextDatagram(*bob_, QuietMs), "<timed out>");
    ASSERT_TRUE(bob_->SendDatagram(Datagram(100, 'b')));
    EXPECT_EQ(NextDatagram(*alice_), Datagram(100, 'b'));
    for (unsigned sequence = 1; sequence <= 3; ++sequence)
    {
        EXPECT_EQ(NextDatagram(*bob_), Datagram(sequence, 'a'));
    }
}

// A datagram from a foreign address could do harm in two ways: be relayed to alice as if from bob,
// or make the server send bob's datagrams to that address. Both are checked.
TEST_F(UdpRelayTest, AnotherHostCanNeitherSendNorRedirect)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    std::string error;
    // Port 0 lets the system choose a free port; only the address has to differ.
    net::Socket intruder = net::BindUdp("127.0.0.2", 0, error);
    ASSERT_TRUE(intruder.IsOpen()) << error;
    net::Address bobsPort;
    ASSERT_TRUE(net::Resolve("127.0.0.1", bob_->UdpPort(), bobsPort, error)) << error;
    const std::string fake = Datagram(666, 'x');
    ASSERT_TRUE(net::SendTo(intruder.Get(), fake.data(), static_cast<int>(fake.size()), bobsPort));
    // Gives the server time to read the fake before the real datagrams follow. Without it, the
    // checks could pass before the fake had any effect.
    std::this_thread::sleep_for(SettleTime);

    ASSERT_TRUE(alice_->SendDatagram(Datagram(1, 'a')));
    EXPECT_EQ(NextDatagram(*bob_), Datagram(1, 'a'));
    EXPECT_FALSE(net::WaitReadable(intruder.Get(), QuietMs))
        << "bob's datagrams went to the other host";
    ASSERT_TRUE(bob_->SendDatagram(Datagram(2, 'b')));
    // Had the fake been relayed, alice would read sequence 666 here ahead of 2.
    EXPECT_EQ(NextDatagram(*alice_), Datagram(2, 'b')) << "the other host's datagram was relayed";
}

struct SizeCase
{
    const char *label;
    std::string sent;
    // Empty when the server must drop the datagram.
    std::optional<std::string> relayed;
};

// Inherits the whole set-up, so each size runs against its own server and game.
class DatagramSizeTest : public UdpRelayTest, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(DatagramSizeTest, RelaysTwelveBytesOrNothing)
{
    // The full datagram first leaves the server's buffer filled with non-zero bytes.
    ASSERT_NO_FATAL_FAILURE(Activate());
    ASSERT_TRUE(alice_->SendDatagram(GetParam().sent));
    // A marker sent behind the case's datagram. If that one is dropped, bob reads the marker next,
    // which proves the drop without waiting for a timeout.
    ASSERT_TRUE(alice_->SendDatagram(Datagram(7, 'm')));
    if (GetParam().relayed)
    {
        EXPECT_EQ(NextDatagram(*bob_), *GetParam().relayed);
    }
    EXPECT_EQ(NextDatagram(*bob_), Datagram(7, 'm')) << "the receiver did not go on";
}

// The explicit length is needed because a string built from the literal alone would end at its
// first zero: five letters and seven zeros make the twelve bytes. An empty UDP datagram is still
// delivered as one, so it too has to come out padded.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatagramSizeTest,
    ::testing::Values(SizeCase{"ShortIsPaddedWithZeros", "abcde",
                               std::string("abcde\0\0\0\0\0\0\0", lobby::DatagramSize)},
                      SizeCase{"EmptyIsTwelveZeros", "", std::string(lobby::DatagramSize, '\0')},
                      SizeCase{"LongIsDropped", std::string(20, 'L'), std::nullopt}),
    ByLabel());

TEST_F(UdpRelayTest, ANewGameReusesTheSocketAndHoldsDatagramsAgain)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    ASSERT_TRUE(alice_->LeaveGame(0));
    ASSERT_TRUE(bob_->LeaveGame(0));
    // The round trips confirm that both departures have been handled before a new game is created,
    // which StartGame expects in slot 0 again.
    ExpectNothingQueued(*alice_);
    ExpectNothingQueued(*bob_);

    ASSERT_NO_FATAL_FAILURE(StartGame({alice_.get(), bob_.get()}));
    ASSERT_TRUE(alice_->SendDatagram(Datagram(1, 'a')));
    // Bob sent datagrams in the first game, but that must not count in the second: he has to send
    // again before he receives.
    EXPECT_EQ(NextDatagram(*bob_, QuietMs), "<timed out>");
    ASSERT_TRUE(bob_->SendDatagram(Datagram(2, 'b')));
    EXPECT_EQ(NextDatagram(*alice_), Datagram(2, 'b'));
    EXPECT_EQ(NextDatagram(*bob_), Datagram(1, 'a'));
    ExpectNothingQueued(*alice_);
    ExpectNothingQueued(*bob_);

    const std::string log = server_.Log();
    // The entry appears once per game for each player, with the same port both times, and no
    // failed bind in between.
    EXPECT_EQ(Occurrences(log, "sitting on UDP port: 5567 now for user: alice\n"), 2);
    EXPECT_EQ(Occurrences(log, "sitting on UDP port: 5568 now for user: bob\n"), 2);
    EXPECT_EQ(Occurrences(log, "Error:  Unable to bind socket to UDP port individual user!"), 0);
    EXPECT_EQ(Occurrences(log, "the user has been dropped"), 0);
}

// Bob never sends, so alice's three datagrams are still held when he quits. Whoever takes his slot
// next must not receive them.
TEST_F(UdpRelayTest, DatagramsHeldForADroppedPlayerAreDiscarded)
{
    for (unsigned sequence = 1; sequence <= 3; ++sequence)
    {
        ASSERT_TRUE(alice_->SendDatagram(Datagram(sequence, 'a')));
    }
    // The datagrams have to be in the server's hands before bob quits, or there would be nothing
    // held to discard.
    std::this_thread::sleep_for(SettleTime);
    ASSERT_TRUE(bob_->Quit());
    EXPECT_EQ(Next(*bob_), "<closed>");
    EXPECT_TRUE(LogShows({"the user has been dropped\n", "this is what we got in the UDP thing "}));

    std::unique_ptr<LobbyClient> carol = Connect("carol");
    ASSERT_TRUE(carol);
    // The test means something only if carol takes over bob's slot, where leftovers would be.
    ASSERT_EQ(carol->Id(), bob_->Id());
    // Alice must be out of the old game before the next one can start with her; the round trip
    // confirms it.
    ASSERT_TRUE(alice_->LeaveGame(0));
    ExpectNothingQueued(*alice_);
    ASSERT_NO_FATAL_FAILURE(StartGame({alice_.get(), carol.get()}));
    ASSERT_TRUE(alice_->SendDatagram(Datagram(9, 'n')));
    ASSERT_TRUE(carol->SendDatagram(Datagram(10, 'c')));
    EXPECT_EQ(NextDatagram(*alice_), Datagram(10, 'c'));
    // Carol's own datagram has opened delivery to her. Leftovers would come first, so she would
    // read sequence 1 instead of 9.
    EXPECT_EQ(NextDatagram(*carol), Datagram(9, 'n')) << "carol got bob's datagrams";
}
