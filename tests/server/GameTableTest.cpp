// Games and the game table, on real user records with no sockets: who may join, which slots are
// reused, what damage sends and when it takes a player out, and who receives a relay.
#include <server/GameTable.h>
#include <server/Limits.h>
#include <server/LobbySteps.h>
#include <server/UserTable.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A user as the establish step leaves it: counted, listed, in the lobby.
User &Establish(UserTable &table)
{
    // The slot is the index into the table and also makes the name, so slot 3 holds user3.
    const int slot = table.AllocateUser();
    EXPECT_GE(slot, 0);
    EstablishUser(table, slot, "user" + std::to_string(slot));
    // A reference to the table's own record, so what a game or a drop changes later shows up
    // through it.
    return table.users[static_cast<std::size_t>(slot)];
}

class GameTableTest : public testing::Test
{
protected:
    // The leading :: is needed, since the plain name would find this member, which takes no table.
    User &Establish() { return ::Establish(users); }

    Game &Create(int capacity)
    {
        const int slot = games.CreateGame(capacity, "room", "map");
        EXPECT_GE(slot, 0);
        return games.games[static_cast<std::size_t>(slot)];
    }

    // The next text queued for the user; only when one is known to be there.
    static std::string NextText(User &user)
    {
        // NextPass waits when there is nothing to take, so calling this on an empty queue would
        // hang the test. A pass that carries only a datagram gives the placeholder text.
        UserQueues::Pass pass;
        EXPECT_TRUE(user.queues.NextPass(user.generation, pass));
        return pass.text.value_or("<no text>");
    }

    // The text queued for the user before now, or "" when there was none.
    static std::string NextTextOrNothing(User &user)
    {
        // The marker makes sure the pass has something to return. If it comes out first, nothing
        // was queued before it; otherwise it must come second, and taking it leaves no text behind
        // for later checks.
        QueueText(user, "marker");
        const std::string text = NextText(user);
        if (text == "marker")
            return "";
        EXPECT_EQ(NextText(user), "marker") << "more than one text was queued";
        return text;
    }

    // New for each test, so slots start from 0 again.
    UserTable users{MaxUsers};
    GameTable games{MaxGames};
};

TEST_F(GameTableTest, AddUserRefusesAFullGameAndOneNoLongerOpen)
{
    struct Case
    {
        const char *what;
        int capacity;
        int playersBefore;
        Game::State state;
        int expectedSlot;
    };
    const Case cases[] = {
        {"open with room", 2, 1, Game::OpenToJoins, 1},
        {"full", 2, 2, Game::OpenToJoins, -1},
        {"readying", 3, 1, Game::Readying, -1},
        {"running", 3, 1, Game::Running, -1},
    };
    for (const Case &c : cases)
    {
        // Each case has its own table and game, so players join at slots 0, 1 and so on whatever
        // the earlier cases did.
        UserTable table{MaxUsers};
        Game game;
        game.Init(c.capacity, "room", "map");
        for (int i = 0; i < c.playersBefore; ++i)
            ASSERT_EQ(game.AddUser(::Establish(table)), i) << c.what;
        // Set only after the earlier players are in, because AddUser would refuse them in the
        // other states.
        game.state = c.state;
        User &late = ::Establish(table);
        EXPECT_EQ(game.AddUser(late), c.expectedSlot) << c.what;
        // A refused user must be left as it was, in the lobby and without a game.
        EXPECT_EQ(late.state, c.expectedSlot < 0 ? User::InLobby : User::Joined) << c.what;
        EXPECT_EQ(late.game, c.expectedSlot < 0 ? nullptr : &game) << c.what;
    }
}

TEST_F(GameTableTest, LowestFreeSlotsAreReusedForPlayersAndGames)
{
    Game &first = Create(3);
    User &a = Establish();
    User &b = Establish();
    User &c = Establish();
    first.AddUser(a);
    first.AddUser(b);
    first.AddUser(c);
    // The three players hold slots 0, 1 and 2, so this frees the middle one. The second call finds
    // nobody to remove and says so.
    EXPECT_TRUE(first.RemoveUser(b.id));
    EXPECT_FALSE(first.RemoveUser(b.id));
    EXPECT_EQ(first.playerCount, 2);
    // Set by hand because AddUser takes players only in this state; the freed slot 1 then goes to
    // d.
    first.state = Game::OpenToJoins;
    User &d = Establish();
    EXPECT_EQ(first.AddUser(d), 1);

    Game &second = Create(1);
    // The first game is still active in slot 0.
    EXPECT_EQ(second.index, 1);
    User &e = Establish();
    second.AddUser(e);
    for (User *player : {&a, &c, &d})
        first.RemoveUser(player->id);
    EXPECT_FALSE(first.active) << "the last player's leaving ends the game";
    EXPECT_TRUE(TablesAgree(users, games));
    // Slot 0 is free again although the second game still runs in slot 1, so the lowest free slot
    // wins over the next unused one.
    EXPECT_EQ(games.CreateGame(2, "again", "map"), 0);
}

TEST_F(GameTableTest, DamageIsBroadcastWithTheHealthByteAndTakesOutAtZeroOrBelow)
{
    struct Case
    {
        const char *what;
        std::vector<int> amounts;
        std::vector<std::string> healthBytes; // sent after 02 12 and the target byte
        bool stillPlaying;
    };
    // Health starts at 100, so hits of 30 leave 70 (0x46), 40 (0x28), 10 (0x0A) and -20 (0xEC).
    // The full number decides who is out, not the byte sent: 100 + 156 is 256, whose low byte is
    // zero and is left out just as for a health of 0, yet the player stays.
    const Case cases[] = {
        {"down to 10", {-30, -30, -30}, {"\x46", "\x28", "\x0A"}, true},
        {"below zero", {-30, -30, -30, -30}, {"\x46", "\x28", "\x0A", "\xEC"}, false},
        {"exactly zero leaves the byte to the terminator", {-100}, {""}, false},
        {"healing has no cap", {5}, {"\x69"}, true},
        {"a multiple of 256 is also a zero byte", {156}, {""}, true},
    };
    for (const Case &c : cases)
    {
        Game &game = Create(2);
        User &target = Establish();
        User &other = Establish();
        game.AddUser(target);
        game.AddUser(other);
        // The target travels as its id plus one, so user 0 is the byte 1.
        const std::string header{'\x02', '\x12', static_cast<char>(target.id + 1)};
        for (std::size_t i = 0; i < c.amounts.size(); ++i)
        {
            game.ApplyDamage(target.id, c.amounts[i]);
            // The target gets the fatal hit's message too, so the broadcast has to be queued
            // before the player is taken out.
            EXPECT_EQ(NextText(target), header + c.healthBytes[i]) << c.what;
            EXPECT_EQ(NextText(other), header + c.healthBytes[i]) << c.what;
        }
        EXPECT_EQ(target.game != nullptr, c.stillPlaying) << c.what;
        EXPECT_EQ(target.state, c.stillPlaying ? User::Joined : User::InLobby) << c.what;
        EXPECT_TRUE(TablesAgree(users, games)) << c.what;
        // Both users go before the next case sets up its own pair. The generation tells DropUser
        // which occupant of the slot is meant.
        users.DropUser(target.id, target.generation);
        users.DropUser(other.id, other.generation);
    }
}

TEST_F(GameTableTest, DamageToAUserOfAnotherGameChangesNothing)
{
    Game &mine = Create(2);
    Game &theirs = Create(2);
    User &me = Establish();
    User &stranger = Establish();
    mine.AddUser(me);
    theirs.AddUser(stranger);
    // The id is a real user with a real game, just not this one, so the game has to check its own
    // players before it sends or changes anything.
    mine.ApplyDamage(stranger.id, -200);
    EXPECT_EQ(NextTextOrNothing(me), "");
    EXPECT_EQ(NextTextOrNothing(stranger), "");
    EXPECT_EQ(stranger.game, &theirs);
    // The stranger was the first to join, so its health is at index 0.
    EXPECT_EQ(theirs.health[0], InitialHealth);
}

TEST_F(GameTableTest, BroadcastsReachEstablishedPlayersOnlyAndRelaysSkipTheSender)
{
    Game &game = Create(3);
    User &sender = Establish();
    User &receiver = Establish();
    User &leaving = Establish();
    for (User *player : {&sender, &receiver, &leaving})
        game.AddUser(*player);
    leaving.inTransition = true; // being dropped

    game.BroadcastToGame("hello");
    EXPECT_EQ(NextText(sender), "hello");
    EXPECT_EQ(NextText(receiver), "hello");
    // Cleared before the probe, so that the flag covers the broadcast alone and not the marker.
    leaving.inTransition = false;
    EXPECT_EQ(NextTextOrNothing(leaving), "");

    Datagram datagram{};
    datagram[0] = 42;
    // Datagrams are held back until the user is active, and the passes below would then find none.
    receiver.queues.SetUdpActive(true);
    // Dropped, then relayed.
    for (const int received : {static_cast<int>(DatagramSize) + 1, static_cast<int>(DatagramSize)})
        SendRelayed(RelayToRecipients(AcceptDatagram(sender, received, {}), datagram));
    UserQueues::Pass pass;
    // Lets the pass return even if no datagram was relayed, so a failure shows up as a failed
    // check and not as a wait.
    QueueText(receiver, "marker");
    ASSERT_TRUE(receiver.queues.NextPass(receiver.generation, pass));
    ASSERT_TRUE(pass.datagram);
    EXPECT_EQ(pass.datagram->bytes[0], 42);
    // Marks the datagram as done. While one is on its way the next is held back, so without this
    // the check below would pass even if the overlong one were still queued.
    receiver.queues.SendDatagram(*pass.datagram, receiver.generation);
    QueueText(receiver, "marker");
    ASSERT_TRUE(receiver.queues.NextPass(receiver.generation, pass));
    EXPECT_FALSE(pass.datagram) << "the datagram that was too long was relayed";
    QueueText(sender, "marker");
    ASSERT_TRUE(sender.queues.NextPass(sender.generation, pass));
    EXPECT_FALSE(pass.datagram);
}
} // namespace
