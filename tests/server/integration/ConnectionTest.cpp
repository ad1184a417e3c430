// Users leaving and arriving: QUIT and a lost connection with their log entries, the reuse of a
// slot (lowest first) and the client that finds the table full.
#include "ServerFixture.h"

#include <vector>

using lobby::Connection;
using lobby::LobbyClient;
using lobby::SetupPort;

struct Departure
{
    const char *label;
    bool inGame;
    bool quits; // sends QUIT; otherwise the client just goes away
    // In the order they are logged. The last one is waited for before the rest are checked, so it
    // has to be the entry written last.
    std::vector<std::string> entries;
};

class DepartureTest : public ServerTest, public ::testing::WithParamInterface<Departure>
{
};

TEST_P(DepartureTest, DropsTheUserAndLogsWhy)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(alice && bob);
    if (GetParam().inGame)
    {
        ASSERT_TRUE(alice->CreateGame("duel", "arena", 2));
        // CREATE_GAME has no reply. The check stands between the two requests because they travel
        // on different connections, which have no order between them: bob's join must not overtake
        // the creation.
        ExpectNothingQueued(*alice);
        ASSERT_TRUE(bob->JoinGame(0));
        ASSERT_EQ(Next(*bob), "\x02\x06y\x02");
    }
    if (GetParam().quits)
    {
        ASSERT_TRUE(alice->Quit());
        // After QUIT it is the server that closes; in the other branch the client does.
        EXPECT_EQ(Next(*alice), "<closed>");
    }
    else
    {
        alice->Disconnect();
    }
    ASSERT_TRUE(server_.WaitForLog(GetParam().entries.back(), ReplyMs));
    EXPECT_TRUE(LogShows(GetParam().entries));

    ASSERT_TRUE(bob->RequestUserList());
    // The list opens with a bare header and then names just the users who are in a game. Bob in
    // the lobby therefore gets the header alone, and alice's absence shows in the in-game cases.
    EXPECT_EQ(Next(*bob), "\x02\x04");
    if (GetParam().inGame)
    {
        // The literal is split because a hex escape takes in every hex digit that follows:
        // "\x041b" would be read as one character.
        EXPECT_EQ(Next(*bob), "\x02\x04"
                              "1bob");
    }
    ExpectNothingQueued(*bob);
}

// A quitting user is dropped first and the end of the connection is noticed after; for a lost one
// it is the other way round.
INSTANTIATE_TEST_SUITE_P(
    Cases, DepartureTest,
    ::testing::Values(
        Departure{"QuitInTheLobby",
                  false,
                  true,
                  {"User #0 quit!\n", "the user has been dropped\n", ConnectionLost}},
        Departure{"LostInTheLobby", false, false, {ConnectionLost, "the user has been dropped\n"}},
        Departure{"QuitInAGame",
                  true,
                  true,
                  {"User #0 quit!\n", "we have dropped the user from the game\n",
                   "the user has been dropped\n", ConnectionLost}},
        Departure{"LostInAGame",
                  true,
                  false,
                  {ConnectionLost, "we have dropped the user from the game\n",
                   "the user has been dropped\n"}}),
    ByLabel());

TEST_F(ServerTest, FreedSlotIsReusedLowestFirst)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    std::unique_ptr<LobbyClient> carol = Connect("carol");
    std::unique_ptr<LobbyClient> dave = Connect("dave");
    ASSERT_TRUE(alice && bob && carol && dave);
    ASSERT_TRUE(carol->Quit());
    // Seen before erin connects: with slot 2 still taken she would get slot 4.
    EXPECT_EQ(Next(*carol), "<closed>");

    std::unique_ptr<LobbyClient> erin = Connect("erin");
    ASSERT_TRUE(erin);
    EXPECT_EQ(erin->Id(), 2);
    EXPECT_EQ(erin->OwnPort(), 5559);
    ASSERT_TRUE(erin->CreateGame("solo", "moon", 2));
    // One ready player is enough although the game holds two: the start waits for the players
    // present, not for a full game.
    ASSERT_TRUE(erin->Ready("last"));
    EXPECT_EQ(Next(*erin), "\x02\x10"
                           "moon");
    // Slot, name, ready text and UDP port; the port is 5567 plus the slot, so 5569 for slot 2.
    EXPECT_EQ(Next(*erin), "\x02\x11"
                           "2erin\nlast\n5569");
    EXPECT_TRUE(server_.WaitForLog("sitting on UDP port: 5569 now for user: erin\n", ReplyMs));
}

TEST_F(ServerTest, EleventhClientIsClosedAtOnce)
{
    std::vector<std::unique_ptr<LobbyClient>> users;
    for (int i = 0; i < 10; ++i)
    {
        users.push_back(Connect("u" + std::to_string(i)));
        ASSERT_TRUE(users.back());
        EXPECT_EQ(users.back()->Id(), i);
        // Ten slots take 5557 to 5566, right up to 5567, where the UDP ports begin.
        EXPECT_EQ(users.back()->OwnPort(), 5557 + i);
    }
    Connection eleventh = Open(SetupPort);
    // Closed although it has sent nothing: the refusal does not wait for a name.
    EXPECT_EQ(Next(eleventh), "<closed>");
    EXPECT_TRUE(server_.WaitForLog("the userID for this user is: -1\n", ReplyMs));
    ExpectNothingQueued(*users[9]);

    ASSERT_TRUE(users[4]->Quit());
    EXPECT_EQ(Next(*users[4]), "<closed>");
    std::unique_ptr<LobbyClient> late = Connect("late");
    ASSERT_TRUE(late);
    // Slot 4 is the one free slot, so this also shows that the table takes users again after
    // having been full.
    EXPECT_EQ(late->Id(), 4);
}
