// Other players as the picture sees them: which datagrams count, and where a player is
// drawn between its last two states, late datagrams included.
#include "RemotePlayer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace arena;

namespace
{

// Hands made-up states to a RemotePlayer with explicit arrival times and asks for its pose at
// chosen moments, so nothing here waits on a real clock. Accept takes or refuses a state by its
// sequence number; At blends from the previous state to the newest, counting from the newest one's
// arrival. The last test goes a level higher and passes encoded datagrams to TakeDatagram, where
// the roster also decides whether a state counts.
constexpr float Pi = 3.14159265f;

PlayerState State(int id, std::uint16_t sequence, float x, float z, float heading = 0)
{
    PlayerState state;
    state.id = id;
    state.sequence = sequence;
    state.x = x;
    state.z = z;
    state.heading = heading;
    return state;
}

// The heading a drawn orientation faces: where it turns the nose (+X).
float HeadingOf(CEng_Quaternion q)
{
    CEng_Matrix4X4 m;
    // m[8] is the z of the turned nose. After a quarter turn the nose points along -Z, so atan2(1,
    // 0) gives Pi / 2; without the minus sign, turns would read mirrored.
    q.GetMatrix(&m);
    // Row-major rotation: the first column is where +X goes.
    return std::atan2(-m.m[8], m.m[0]);
}

Seconds At(double seconds)
{
    return Seconds(seconds);
}

} // namespace

TEST(RemotePlayer, MovesFromTheOlderStateToTheNewerOverOneSendingInterval)
{
    RemotePlayer remote;
    ASSERT_TRUE(remote.Accept(State(1, 1, 0, 0, 0), At(10.0)));
    ASSERT_TRUE(remote.Accept(State(1, 2, 2, -4, Pi / 2), At(10.1)));
    // The blend takes 0.05 s from the second arrival, although the arrivals are 0.1 s apart:
    // 10.125 is halfway, so x is 1 and z is -2.
    const Pose start = remote.At(At(10.1)), half = remote.At(At(10.125)),
               end = remote.At(At(10.15));
    EXPECT_NEAR(start.x, 0, 1e-4f);
    EXPECT_NEAR(half.x, 1, 1e-4f);
    EXPECT_NEAR(half.z, -2, 1e-4f);
    EXPECT_NEAR(end.x, 2, 1e-4f);
    EXPECT_NEAR(HeadingOf(start.orientation), 0, 1e-3f);
    EXPECT_NEAR(HeadingOf(half.orientation), Pi / 4, 1e-3f);
    EXPECT_NEAR(HeadingOf(end.orientation), Pi / 2, 1e-3f);
}

TEST(RemotePlayer, TurnsTheShortWayRoundThroughHalfATurn)
{
    RemotePlayer remote;
    remote.Accept(State(1, 1, 0, 0, Pi - 0.2f), At(0));
    remote.Accept(State(1, 2, 0, 0, -Pi + 0.2f), At(1));
    // The headings lie 0.4 apart across the half turn, so their midpoint is Pi, whereas averaging
    // the raw numbers gives 0. The angle may come back as Pi or -Pi, hence fabs.
    EXPECT_NEAR(std::fabs(HeadingOf(remote.At(At(1.025)).orientation)), Pi, 1e-3f);
}

TEST(RemotePlayer, HoldsAtTheNewestStateWhenDatagramsAreLate)
{
    RemotePlayer remote;
    remote.Accept(State(1, 1, 0, 0), At(0));
    remote.Accept(State(1, 2, 3, 0), At(1));
    EXPECT_NEAR(remote.At(At(5)).x, 3, 1e-4f);
    EXPECT_NEAR(remote.Age(At(5)).count(), 4, 1e-9);
    // A first state is drawn where it is, with nothing to come from.
    RemotePlayer fresh;
    fresh.Accept(State(2, 9, -1, 1), At(0));
    EXPECT_NEAR(fresh.At(At(0)).x, -1, 1e-4f);
}

TEST(RemotePlayer, IgnoresStaleStatesAcrossTheWrap)
{
    RemotePlayer remote;
    ASSERT_TRUE(remote.Accept(State(1, 65535, 1, 0), At(0)));
    ASSERT_TRUE(remote.Accept(State(1, 0, 2, 0), At(0.05)));
    // One behind the newest state, 0, although the number is larger; the repeated 0 below is
    // refused as a duplicate.
    EXPECT_FALSE(remote.Accept(State(1, 65535, 9, 0), At(0.06)));
    EXPECT_FALSE(remote.Accept(State(1, 0, 9, 0), At(0.07)));
    EXPECT_NEAR(remote.Newest().x, 2, 1e-4f);
}

TEST(TakeDatagram, CountsOnlyNewStatesOfPlayersStillInTheGame)
{
    Roster roster;
    roster.Add(0, "me", "red");
    roster.Add(1, "bob", "blue");
    roster.Add(2, "carol", "yellow");
    roster.Add(3, "dave", "cyan");
    roster.SetHealth(2, 0);     // out
    roster.KeepOnly({0, 1, 2}); // dave has gone
    std::map<int, RemotePlayer> remotes;
    const auto take = [&](const std::string &datagram)
    { return TakeDatagram(datagram, 0, roster, remotes, At(1)); };
    EXPECT_TRUE(take(EncodeState(State(1, 1, 1, 1))));
    EXPECT_FALSE(take(EncodeState(State(1, 1, 5, 5)))) << "stale";
    EXPECT_FALSE(take(EncodeState(State(1, 2, 5, 5)).substr(0, 8))) << "short";
    // Sequence 7 would be the first from each of these ids, so only the sender can be the reason
    // for refusal.
    EXPECT_FALSE(take(EncodeState(State(0, 7, 5, 5)))) << "our own";
    EXPECT_FALSE(take(EncodeState(State(2, 7, 5, 5)))) << "out of the game";
    EXPECT_FALSE(take(EncodeState(State(3, 7, 5, 5)))) << "gone from the game";
    EXPECT_FALSE(take(EncodeState(State(9, 7, 5, 5)))) << "never in the game";
    // Refused senders must leave no entry behind. This has to come before remotes[1], which would
    // itself add a missing player.
    EXPECT_EQ(remotes.size(), 1u);
    EXPECT_NEAR(remotes[1].Newest().x, 1, 1e-4f);
}
