// A player who never reads while the others play on: its requests pile replies up on the
// server, its share of the game's chat and datagrams too, yet the server's memory stays within
// bounds (the backlog cuts it off), and the other two players get every chat and datagram of
// every round, before the cut-off and after it.
#include "ProcessProbe.h"
#include "ServerFixture.h"

#include <cstdlib>
#include <string>

using lobby::ClientOptions;
using lobby::LobbyClient;

namespace
{
// Each USER_LIST brings back the sleeper's long name: about 4 KB queued for 3 bytes read. At
// this pace every socket buffer on the way and then the backlog fill in some 25 rounds; until
// the cut-off the sleeper's datagram queue is full too.
constexpr int Rounds = 60;
constexpr int RequestsPerRound = 16;
constexpr int DatagramsPerRound = 40;
constexpr int RoundMs = 10000; // generous: the server may run under a sanitizer
// Far above the text backlog bound, the log's buffers and what a sanitizer adds; a backlog
// without a bound would have grown by some 4 MB, with a heap node per text.
constexpr long MostGrowthKiB = 32 * 1024;
} // namespace

class SlowReaderTest : public ServerTest
{
protected:
    // AddressSanitizer keeps freed memory in a quarantine of up to 256 MB, which would count as
    // the server's growth here; a small one keeps the figure the server's own.
    void SetUp() override
    {
        setenv("ASAN_OPTIONS", "quarantine_size_mb=8", 0);
        ServerTest::SetUp();
    }

    // A chat from a to the game and a run of datagrams from a, all seen by a and b.
    ::testing::AssertionResult PlayRound(LobbyClient &a, LobbyClient &b, unsigned round)
    {
        const std::string text = "round " + std::to_string(round);
        if (!a.SendChat(text))
            return ::testing::AssertionFailure() << "cannot chat: " << a.Error();
        const std::string chat = "\x01\x0d" + text;
        for (LobbyClient *player : {&a, &b})
        {
            const std::string seen = Next(*player, RoundMs);
            if (seen != chat)
                return ::testing::AssertionFailure() << "round " << round << ": \"" << seen << "\"";
        }
        for (unsigned n = 0; n < DatagramsPerRound; ++n)
        {
            const unsigned sequence = round * DatagramsPerRound + n;
            if (!a.SendDatagram(Datagram(sequence, 'a')))
                return ::testing::AssertionFailure() << "cannot send a datagram";
            const std::string seen = NextDatagram(b, RoundMs);
            if (seen != Datagram(sequence, 'a'))
                return ::testing::AssertionFailure()
                       << "datagram " << sequence << ": \"" << seen << "\"";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SlowReaderTest, OthersPlayOnAndMemoryStaysBounded)
{
    const pid_t pid = NewestChild();
    ClientOptions sleepy;
    sleepy.tcpReceiveBuffer = 1; // the kernel's minimum
    std::unique_ptr<LobbyClient> a = Connect("a");
    std::unique_ptr<LobbyClient> b = Connect("b");
    std::unique_ptr<LobbyClient> sleeper = Connect(std::string(4000, 's'), sleepy);
    ASSERT_TRUE(a && b && sleeper);
    ASSERT_NO_FATAL_FAILURE(StartGame({a.get(), b.get(), sleeper.get()}));
    // Everyone has sent a datagram: each is relayed to from now on.
    for (LobbyClient *player : {a.get(), b.get(), sleeper.get()})
        ASSERT_TRUE(player->SendDatagram(Datagram(0, 'x')));
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(NextDatagram(*a).size(), lobby::DatagramSize);
        ASSERT_EQ(NextDatagram(*b).size(), lobby::DatagramSize);
    }
    const long startKiB = Memory(pid).residentKiB;

    long peakKiB = startKiB;
    for (unsigned round = 1; round <= Rounds; ++round)
    {
        for (int i = 0; i < RequestsPerRound; ++i)
            sleeper->RequestUserList(); // fails once it has been cut off
        ASSERT_TRUE(PlayRound(*a, *b, round));
        peakKiB = std::max(peakKiB, Memory(pid).residentKiB);
    }
    EXPECT_TRUE(server_.WaitForLog("the user has been dropped\n", BoundMs))
        << "the sleeper was never cut off";
    EXPECT_TRUE(PlayRound(*a, *b, Rounds + 1));
    if (pid > 0 && startKiB > 0)
    {
        EXPECT_LT(peakKiB - startKiB, MostGrowthKiB) << "from " << startKiB << " KiB";
    }
    RecordProperty("server_growth_kib", static_cast<int>(peakKiB - startKiB));
}
