// READY and a leaving player crossing: whichever the server handles first, the player left
// behind is all ready and its game starts.
#include "ServerFixture.h"

using lobby::LobbyClient;

namespace
{
struct RaceCase
{
    const char *label;
    bool byLostConnection; // the other player goes by losing its connection, not by LEAVE_GAME
    int rounds;
};
} // namespace

class ReadyLeaveRaceTest : public ServerTest, public ::testing::WithParamInterface<RaceCase>
{
};

TEST_P(ReadyLeaveRaceTest, EveryAllReadyGameStarts)
{
    const RaceCase &c = GetParam();
    std::unique_ptr<LobbyClient> ready = Connect("ready");
    ASSERT_TRUE(ready);
    std::unique_ptr<LobbyClient> leaving;
    int started = 0;
    for (int round = 0; round < c.rounds; ++round)
    {
        if (!leaving)
            leaving = Connect("leaving");
        ASSERT_TRUE(leaving);
        ASSERT_TRUE(ready->CreateGame("race", "arena", 2));
        ExpectNothingQueued(*ready);
        ASSERT_TRUE(leaving->JoinGame(0));
        ASSERT_EQ(Next(*leaving), "\x02\x06y\x02");
        // Sent back to back on two connections: the server's two message loops race.
        ASSERT_TRUE(ready->Ready("r"));
        if (c.byLostConnection)
            leaving.reset();
        else
            ASSERT_TRUE(leaving->LeaveGame(0));
        const std::string start = Next(*ready);
        if (start == "\x02\x10"
                     "arena")
        {
            ++started;
            ASSERT_EQ(Next(*ready).substr(0, 3), "\x02\x11"
                                                 "0");
        }
        ASSERT_TRUE(ready->LeaveGame(0));
    }
    RecordProperty("games_started", started);
    EXPECT_EQ(started, c.rounds);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadyLeaveRaceTest,
                         ::testing::Values(RaceCase{"ByLeaveGame", false, 100},
                                           RaceCase{"ByLostConnection", true, 20}),
                         ByLabel());
