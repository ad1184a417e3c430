// Games over the wire: creating, joining, readying, starting and leaving; the refusals; the
// checks on CREATE_GAME; damage and the removal of a player whose health falls to 0 or below.
#include "ServerFixture.h"

#include <vector>

using lobby::Event;
using lobby::LobbyClient;
using lobby::ParseEvent;
using lobby::PlayerInfo;

TEST_F(ServerTest, CreateJoinReadyStartAndLeave)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    std::unique_ptr<LobbyClient> carol = Connect("carol");
    ASSERT_TRUE(alice && bob && carol);
    // The creator is a player at once: with a capacity of 2, bob fills the game and carol is
    // refused.
    ASSERT_TRUE(alice->CreateGame("duel", "arena", 2));
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(bob->JoinGame(0));
    // 'y' is followed by the game's capacity as a raw byte, here 2.
    ASSERT_EQ(Next(*bob), "\x02\x06y\x02");
    ASSERT_TRUE(carol->JoinGame(0));
    ASSERT_EQ(Next(*carol), "\x02\x06n");
    ASSERT_TRUE(alice->Ready("a-text"));
    // Alice alone being ready must not start the game while bob is not; his Ready below completes
    // the set.
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(bob->Ready("b-text"));
    // Both players get the same messages: the map, then one entry per player in slot order, their
    // own included.
    for (LobbyClient *player : {alice.get(), bob.get()})
    {
        EXPECT_EQ(Next(*player), "\x02\x10"
                                 "arena");
        EXPECT_EQ(Next(*player), "\x02\x11"
                                 "0alice\na-text\n5567");
        // The second entry goes through the client's parser, the first was compared byte by byte.
        // The event needs a name because info refers into it, and the type is asserted before
        // std::get, which throws on another alternative.
        const Event second = ParseEvent(Next(*player));
        ASSERT_TRUE(std::holds_alternative<PlayerInfo>(second));
        const PlayerInfo &info = std::get<PlayerInfo>(second);
        EXPECT_EQ(info.id, 1);
        EXPECT_EQ(info.name, "bob");
        EXPECT_EQ(info.playerText, "b-text");
        EXPECT_EQ(info.udpPort, 5568);
    }
    EXPECT_TRUE(LogShows(
        {"the buffer sent us: \x01\x0f\x01"
         "duel\narena\n",
         "here is name val: duel\n", "here is mapname val: arena\n",
         "just initialized a new game with name: duel\n",
         "we got here .. this is in AddUser()0 2\n", "we got here .. this is in AddUser()\n",
         "A user has joined the game .. this is in AddUser()\n", "creating game: 0\n",
         "Client wants to join a game: <\x01\x06> ....", "we got here .. this is in AddUser()1 2\n",
         "the user has joined the game0\n", "Client wants to join a game: <\x01\x06> ....",
         "we got here .. this is in AddUser()2 2\n", "the user was refused for game 0\n",
         "sitting on UDP port: 5567 now for user: alice\n",
         "sitting on UDP port: 5568 now for user: bob\n"}));
    // Written by the sender, so in no fixed order with the lines above.
    EXPECT_TRUE(LogShows({"bob is sent the following<\x02\x11"
                          "0alice\na-text\n5567>\n"}));

    ASSERT_TRUE(bob->LeaveGame(0));
    // Leaving has no reply either, and carol asks on another connection, so bob's leaving has to
    // be settled before her request.
    ExpectNothingQueued(*bob);
    ASSERT_TRUE(carol->RequestGameList());
    EXPECT_EQ(Next(*carol), "\x02\x05");
    // The game outlives bob's leaving because alice is still in it. An entry is the slot digit
    // followed by the name.
    EXPECT_EQ(Next(*carol), "\x02\x05"
                            "0duel");
    ASSERT_TRUE(alice->LeaveGame(0));
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(carol->RequestGameList());
    EXPECT_EQ(Next(*carol), "\x02\x05") << "a game without players is still listed";
    ExpectNothingQueued(*carol);
    EXPECT_TRUE(LogShows({"User #1 quits game!\n", "we have dropped the user from the game\n",
                          "User #0 quits game!\n", "we have dropped the user from the game\n"}));
}

// The state that is set up before bob asks to join. NotCreated sets up nothing, so it also serves
// the slots outside the table.
enum class Precondition
{
    Full,
    Readying,
    Running,
    NotCreated,
    JoinerInAnotherGame,
};

struct Refusal
{
    const char *label;
    Precondition precondition;
    // The slot bob asks for. 10 is the first past the table, -128 the lowest value of a signed
    // byte.
    int slot;
};

class JoinRefusalTest : public ServerTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(JoinRefusalTest, RepliesNo)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    std::unique_ptr<LobbyClient> carol = Connect("carol");
    ASSERT_TRUE(alice && bob && carol);
    // Bob is the one who asks in each case; alice and carol only prepare the game.
    switch (GetParam().precondition)
    {
    case Precondition::Full:
        ASSERT_TRUE(alice->CreateGame("duel", "arena", 2));
        ExpectNothingQueued(*alice);
        ASSERT_TRUE(carol->JoinGame(0));
        ASSERT_EQ(Next(*carol), "\x02\x06y\x02");
        break;
    case Precondition::Readying:
        // Room for three with two inside, so a lack of room cannot be the reason for the refusal.
        // Alice is ready and carol is not, which keeps the game from starting.
        ASSERT_TRUE(alice->CreateGame("trio", "arena", 3));
        ExpectNothingQueued(*alice);
        ASSERT_TRUE(carol->JoinGame(0));
        // Carol is the second player yet the byte is 3: it carries the capacity, not the number of
        // players.
        ASSERT_EQ(Next(*carol), "\x02\x06y\x03");
        ASSERT_TRUE(alice->Ready("set"));
        ExpectNothingQueued(*alice);
        break;
    case Precondition::Running:
        // An ASSERT inside StartGame returns from that helper alone; the wrapper makes this test
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(StartGame({alice.get()}));
        break;
    case Precondition::NotCreated:
        break;
    case Precondition::JoinerInAnotherGame:
        // Bob's game has to be made first: it takes slot 0 and alice's takes slot 1, the one he
        // then asks for. Hers has room, so it is his own membership that gets him refused.
        ASSERT_TRUE(bob->CreateGame("mine", "arena", 2));
        ExpectNothingQueued(*bob);
        ASSERT_TRUE(alice->CreateGame("yours", "arena", 2));
        ExpectNothingQueued(*alice);
        break;
    }
    ASSERT_TRUE(bob->JoinGame(GetParam().slot));
    EXPECT_EQ(Next(*bob), "\x02\x06n");
    EXPECT_TRUE(server_.WaitForLog(
        "the user was refused for game " + std::to_string(GetParam().slot) + "\n", ReplyMs));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinRefusalTest,
    ::testing::Values(Refusal{"FullGame", Precondition::Full, 0},
                      Refusal{"ReadyingGameWithRoom", Precondition::Readying, 0},
                      Refusal{"RunningGameWithRoom", Precondition::Running, 0},
                      Refusal{"SlotNeverCreated", Precondition::NotCreated, 3},
                      Refusal{"SlotPastTheTable", Precondition::NotCreated, 10},
                      Refusal{"NegativeSlot", Precondition::NotCreated, -128},
                      Refusal{"JoinerInAnotherGame", Precondition::JoinerInAnotherGame, 1}),
    ByLabel());

TEST_F(ServerTest, CreateWhileInAGameCreatesNothing)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    ASSERT_TRUE(alice);
    ASSERT_TRUE(alice->CreateGame("duel", "arena", 2));
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(alice->CreateGame("again", "arena", 2));
    ExpectNothingQueued(*alice);
    // A refused creation sends nothing to the client. It shows as slot -1 in the log and as a list
    // that still holds the first game alone.
    EXPECT_TRUE(LogShows({"creating game: 0\n", "creating game: -1\n"}));
    ASSERT_TRUE(alice->RequestGameList());
    EXPECT_EQ(Next(*alice), "\x02\x05");
    EXPECT_EQ(Next(*alice), "\x02\x05"
                            "0duel");
    ExpectNothingQueued(*alice);
}

struct CreateCase
{
    const char *label;
    // The raw message, since several cases break its format. After the two leading bytes comes the
    // capacity less one as a signed byte, then the name, a line feed and the map: "\x01" asks for
    // 2 players.
    std::string message;
    int slot; // the game made, or -1
};

class CreateGameTest : public ServerTest, public ::testing::WithParamInterface<CreateCase>
{
};

TEST_P(CreateGameTest, CreatesOnlyAWellFormedGame)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    ASSERT_TRUE(alice);
    ASSERT_TRUE(alice->SendMessage(GetParam().message));
    ExpectNothingQueued(*alice);
    // The entry is written for refusals too, so waiting for it also shows that the message has
    // been handled.
    EXPECT_TRUE(
        server_.WaitForLog("creating game: " + std::to_string(GetParam().slot) + "\n", ReplyMs));
    ASSERT_TRUE(alice->RequestGameList());
    EXPECT_EQ(Next(*alice), "\x02\x05");
    if (GetParam().slot >= 0)
    {
        // Names and maps differ from case to case, so only the kind of event is compared, by its
        // index in the variant.
        EXPECT_EQ(ParseEvent(Next(*alice)).index(), Event(lobby::GameListEntry{}).index());
    }
    ExpectNothingQueued(*alice);
}

// The capacity byte is signed and one is added: 0xff is -1 and gives 0, 0x80 is -128 and gives
// -127, both refused; 0x7f gives 128, the largest possible. Name and map may have up to 19
// characters and may be empty, but the line feed between them is required.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateGameTest,
    ::testing::Values(CreateCase{"NoLineFeed",
                                 "\x01\x0f\x01"
                                 "duel",
                                 -1},
                      CreateCase{"NameOf20", "\x01\x0f\x01" + std::string(20, 'n') + "\nmap", -1},
                      CreateCase{"MapOf20",
                                 "\x01\x0f\x01"
                                 "duel\n" +
                                     std::string(20, 'm'),
                                 -1},
                      CreateCase{"CapacityZero",
                                 "\x01\x0f\xff"
                                 "duel\nmap",
                                 -1},
                      CreateCase{"CapacityNegative",
                                 "\x01\x0f\x80"
                                 "duel\nmap",
                                 -1},
                      CreateCase{
                          "NameAndMapOf19",
                          "\x01\x0f\x01" + std::string(19, 'n') + "\n" + std::string(19, 'm'), 0},
                      CreateCase{"Capacity128",
                                 "\x01\x0f\x7f"
                                 "duel\nmap",
                                 0},
                      CreateCase{"EmptyNameAndMap", "\x01\x0f\x01\n", 0}),
    ByLabel());

TEST_F(ServerTest, ReadyInARunningGameIsIgnored)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    ASSERT_TRUE(alice);
    ASSERT_NO_FATAL_FAILURE(StartGame({alice.get()}));
    ASSERT_TRUE(alice->Ready("again"));
    // Sent on the same connection after the Ready. The list being the next thing to arrive shows
    // that no second start was announced.
    ASSERT_TRUE(alice->RequestUserList());
    EXPECT_EQ(Next(*alice), "\x02\x04");
    // The text is still the earlier one: "again" was not stored.
    EXPECT_EQ(Next(*alice), "\x02\x04"
                            "0alice\nready");
    ExpectNothingQueued(*alice);
    const std::string log = server_.Log();
    // A second start would log this entry again and try to bind a port that is already bound,
    // hence the two counts.
    EXPECT_EQ(Occurrences(log, "sitting on UDP port: 5567 now for user: alice\n"), 1);
    EXPECT_EQ(Occurrences(log, "Error:  Unable to bind socket to UDP port individual user!"), 0);
}

struct DamageCase
{
    const char *label;
    // Added to the health, so negative amounts hurt. The three lists run in parallel and need the
    // same length, as the test indexes them together.
    std::vector<int> amounts;
    std::vector<std::string> replies; // DAMAGE messages, one per amount
    std::vector<int> health;          // as the client reads each of them
    // Removed from the game only: the user stays connected and drops out of the user list.
    bool removed;
};

class DamageTest : public ServerTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamageTest, EveryPlayerSeesTheNewHealth)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(alice && bob);
    ASSERT_TRUE(alice->CreateGame("duel", "arena", 2));
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(bob->JoinGame(0));
    ASSERT_EQ(Next(*bob), "\x02\x06y\x02");
    // Each amount builds on the health the previous one left, and both players must have read one
    // reply before the next report goes out.
    for (std::size_t i = 0; i < GetParam().amounts.size(); ++i)
    {
        ASSERT_TRUE(alice->ReportDamage(bob->Id(), GetParam().amounts[i]));
        const std::string reply = Next(*alice);
        EXPECT_EQ(reply, GetParam().replies[i]);
        EXPECT_EQ(Next(*bob), GetParam().replies[i]);
        const lobby::Event event = ParseEvent(reply);
        ASSERT_TRUE(std::holds_alternative<lobby::Damage>(event));
        // The wire carries the target as id + 1, so bob with id 1 appears as "\x02"; the parser
        // has to take the one off again.
        EXPECT_EQ(std::get<lobby::Damage>(event).target, bob->Id());
        EXPECT_EQ(std::get<lobby::Damage>(event).health, GetParam().health[i]);
    }
    // Bob can still be asked after his removal, because it does not close his connection.
    ExpectNothingQueued(*bob);
    ASSERT_TRUE(alice->RequestUserList());
    EXPECT_EQ(Next(*alice), "\x02\x04");
    EXPECT_EQ(Next(*alice), "\x02\x04"
                            "0alice");
    if (!GetParam().removed)
    {
        EXPECT_EQ(Next(*alice), "\x02\x04"
                                "1bob");
    }
    ExpectNothingQueued(*alice);
    std::vector<std::string> reports;
    for (const int amount : GetParam().amounts)
    {
        reports.push_back("User 1 recieved " + std::to_string(amount) + " points of damage\n");
    }
    EXPECT_TRUE(LogShows(reports));
    // Exactly one removal, at the amount that brings the health to 0 or below.
    EXPECT_EQ(Occurrences(server_.Log(), "we have dropped the user from the game\n"),
              GetParam().removed ? 1 : 0);
}

// Health starts at 100 and travels as one signed byte. Four times -30 gives 70 'F', 40 '(', 10
// '\n' and -20, which is 0xec. A health of 0 is a zero byte, the same as the terminator, so that
// message seems to lack its last byte. Healing may pass 100: 105 is 'i'.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamageTest,
    ::testing::Values(
        DamageCase{"BelowZeroRemoves",
                   {-30, -30, -30, -30},
                   {"\x02\x12\x02"
                    "F",
                    "\x02\x12\x02(", "\x02\x12\x02\n", "\x02\x12\x02\xec"},
                   {70, 40, 10, -20},
                   true},
        DamageCase{"ZeroRemovesAndTheTerminatorIsTheHealth", {-100}, {"\x02\x12\x02"}, {0}, true},
        DamageCase{"PositiveAmountHeals",
                   {5},
                   {"\x02\x12\x02"
                    "i"},
                   {105},
                   false}),
    ByLabel());

// Alice is in game 0, carol and dave are in game 1 and bob is in none, so neither of the first two
// reports stays within one game.
TEST_F(ServerTest, DamageOutsideTheSendersGameChangesNothing)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    std::unique_ptr<LobbyClient> carol = Connect("carol");
    std::unique_ptr<LobbyClient> dave = Connect("dave");
    ASSERT_TRUE(alice && bob && carol && dave);
    ASSERT_TRUE(alice->CreateGame("west", "arena", 2));
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(carol->CreateGame("east", "arena", 2));
    ExpectNothingQueued(*carol);
    ASSERT_TRUE(dave->JoinGame(1));
    ASSERT_EQ(Next(*dave), "\x02\x06y\x02");

    ASSERT_TRUE(alice->ReportDamage(carol->Id(), -30));
    ASSERT_TRUE(bob->ReportDamage(dave->Id(), -30)); // bob is in no game
    for (LobbyClient *each : {alice.get(), bob.get(), carol.get(), dave.get()})
    {
        ExpectNothingQueued(*each);
    }
    // A report inside the game makes carol's health visible: 100 - 30 is 70, 'F'. Had alice's
    // report counted, it would be 40, '('.
    ASSERT_TRUE(dave->ReportDamage(carol->Id(), -30));
    EXPECT_EQ(Next(*carol), "\x02\x12\x03"
                            "F")
        << "carol's health changed";
    EXPECT_EQ(Next(*dave), "\x02\x12\x03"
                           "F");
    ExpectNothingQueued(*dave);
    const std::string log = server_.Log();
    // Alice's report is logged although it changes nothing, which with dave's makes two. Bob's
    // leaves no entry, as he is in no game.
    EXPECT_EQ(Occurrences(log, "User 2 recieved -30 points of damage\n"), 2);
    EXPECT_EQ(Occurrences(log, "User 3 recieved"), 0);
}

TEST_F(ServerTest, PlayerWhoseUdpPortIsTakenIsDroppedAndTheStarterGoesOn)
{
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(alice && bob);
    // Taken before the game starts, so that the server's own bind for alice fails; the holder
    // lives until the test ends.
    PortHolder taken(PortHolder::Kind::Udp, alice->UdpPort());
    ASSERT_TRUE(taken.Holds());
    ASSERT_TRUE(alice->CreateGame("duel", "arena", 2));
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(bob->JoinGame(0));
    ASSERT_EQ(Next(*bob), "\x02\x06y\x02");
    ASSERT_TRUE(alice->Ready("a"));
    ExpectNothingQueued(*alice);
    ASSERT_TRUE(bob->Ready("b")); // bob's message loop runs the start
    EXPECT_EQ(Next(*bob), "\x02\x10"
                          "arena");
    // The start messages go out before the UDP ports are opened, so bob is still told of alice,
    // who is dropped just after.
    EXPECT_EQ(Next(*bob), "\x02\x11"
                          "0alice\na\n5567");
    EXPECT_EQ(Next(*bob), "\x02\x11"
                          "1bob\nb\n5568");
    // The "sitting on" entry comes before the bind is known to have worked, so it appears for
    // alice too.
    EXPECT_TRUE(
        LogShows({"sitting on UDP port: 5567 now for user: alice\n",
                  "Error:  Unable to bind socket to UDP port individual user! <alice>\n",
                  "we have dropped the user from the game\n", "the user has been dropped\n"}));

    ASSERT_TRUE(bob->RequestUserList());
    EXPECT_EQ(Next(*bob), "\x02\x04");
    // Bob keeps his place in the game and his ready text; only alice is gone from the list.
    EXPECT_EQ(Next(*bob), "\x02\x04"
                          "1bob\nb");
    ExpectNothingQueued(*bob);
    // The start ends at alice's failure, before bob's port is reached.
    EXPECT_EQ(Occurrences(server_.Log(), "sitting on UDP port: 5568"), 0) << "the start went on";
    lobby::ReadResult read;
    // Start messages may have reached alice before she was dropped. They are read past until
    // something else comes, which must be the close and not a timeout.
    do
    {
        read = alice->ReadMessage(ReplyMs);
    } while (read.status == lobby::ReadStatus::Message);
    EXPECT_EQ(read.status, lobby::ReadStatus::Closed);
}
