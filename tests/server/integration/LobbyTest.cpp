// The lobby: user and game lists, and where chat goes (the lobby or one game, sender included).
#include "ServerFixture.h"

#include <optional>

using lobby::Chat;
using lobby::Event;
using lobby::GameListEntry;
using lobby::LobbyClient;
using lobby::ParseEvent;
using lobby::UserListEntry;

// Alice is in no game and no game exists, so each reply is the two type bytes with no entry after
// them.
TEST_F(ServerTest, ListsInTheLobbyAreHeadersAlone)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    ASSERT_TRUE(alice);
    ASSERT_TRUE(alice->RequestUserList());
    EXPECT_EQ(Next(*alice), "\x02\x04");
    ASSERT_TRUE(alice->RequestGameList());
    EXPECT_EQ(Next(*alice), "\x02\x05");
    ExpectNothingQueued(*alice);
    EXPECT_TRUE(LogShows({"I got this: \x01\x04\n", "got a request for a user list\n",
                          "I got this: \x01\x05\n", "got a request for a game list\n"}));
}

// Alice and carol share game 0 while bob sits alone in game 1. Carol's game list must show both
// games, her user list only the players of her own.
TEST_F(ServerTest, GameListShowsActiveGamesAndUserListTheRequestersGame)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    std::unique_ptr<LobbyClient> carol = Connect("carol");
    ASSERT_TRUE(alice && bob && carol);
    ASSERT_TRUE(alice->CreateGame("duel", "arena", 2));
    // The round trip proves that the server has handled this creation before bob sends his. On
    // separate connections the two could otherwise be taken in either order, and the slots 0 and 1
    // expected below would not be certain.
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(bob->CreateGame("siege", "castle", 4));
    ExpectNothingQueued(*bob);
    ASSERT_TRUE(carol->JoinGame(0));
    ASSERT_EQ(Next(*carol), "\x02\x06y\x02");
    ASSERT_TRUE(alice->Ready("fast"));
    // Makes sure alice's text "fast" has been handled before carol asks for the user list on
    // another connection.
    ExpectNothingQueued(*alice);

    ASSERT_TRUE(carol->RequestGameList());
    EXPECT_EQ(Next(*carol), "\x02\x05");
    // An entry repeats the type bytes, then gives the slot and the name. The split keeps "0d" out
    // of the hex escape, as both are hex digits.
    EXPECT_EQ(Next(*carol), "\x02\x05"
                            "0duel");
    const Event second = ParseEvent(Next(*carol));
    ASSERT_TRUE(std::holds_alternative<GameListEntry>(second));
    EXPECT_EQ(std::get<GameListEntry>(second).slot, 1);
    EXPECT_EQ(std::get<GameListEntry>(second).name, "siege");

    ASSERT_TRUE(carol->RequestUserList());
    EXPECT_EQ(Next(*carol), "\x02\x04");
    // The player's text follows the name after a newline. Carol has not called Ready, so her own
    // entry below has no text at all.
    EXPECT_EQ(Next(*carol), "\x02\x04"
                            "0alice\nfast");
    const Event joiner = ParseEvent(Next(*carol));
    ASSERT_TRUE(std::holds_alternative<UserListEntry>(joiner));
    EXPECT_EQ(std::get<UserListEntry>(joiner).id, 2);
    EXPECT_EQ(std::get<UserListEntry>(joiner).name, "carol");
    EXPECT_EQ(std::get<UserListEntry>(joiner).playerText, std::nullopt);
    // Also shows that bob was left out: an entry for him would be read here in place of the
    // refusal.
    ExpectNothingQueued(*carol);
    EXPECT_TRUE(LogShows({"outputing game info: \x02\x05"
                          "0duel\n",
                          "outputing game info: \x02\x05"
                          "1siege\n",
                          "user #: 0 game Name: duel\n", "user #: 2 game Name: duel\n"}));
}

// Alice and bob stay in the lobby, carol and dave are in one game. One line from each group must
// reach both of its members, the sender included, and nobody else.
TEST_F(ServerTest, ChatGoesToTheSendersLobbyOrGameOnly)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    std::unique_ptr<LobbyClient> carol = Connect("carol");
    std::unique_ptr<LobbyClient> dave = Connect("dave");
    ASSERT_TRUE(alice && bob && carol && dave);
    ASSERT_TRUE(carol->CreateGame("duel", "arena", 2));
    // Game 0 must exist before dave's request to join it, which travels on another connection.
    ExpectNothingQueued(*carol);
    ASSERT_TRUE(dave->JoinGame(0));
    ASSERT_EQ(Next(*dave), "\x02\x06y\x02");

    ASSERT_TRUE(alice->SendChat("hello lobby"));
    for (LobbyClient *receiver : {alice.get(), bob.get()})
    {
        const Event chat = ParseEvent(Next(*receiver));
        ASSERT_TRUE(std::holds_alternative<Chat>(chat));
        EXPECT_EQ(std::get<Chat>(chat).text, "hello lobby");
    }
    ASSERT_TRUE(carol->SendChat("good game"));
    EXPECT_EQ(Next(*carol), "\x01\x0dgood game");
    EXPECT_EQ(Next(*dave), "\x01\x0dgood game");
    // Checked for all four at the end, so that a second copy or a line from the other group shows
    // up in place of the refusal.
    for (LobbyClient *each : {alice.get(), bob.get(), carol.get(), dave.get()})
    {
        ExpectNothingQueued(*each);
    }
    EXPECT_TRUE(LogShows({"hello lobby", "good game"}));
}
