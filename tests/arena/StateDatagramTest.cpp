// The state datagram's bytes: a known state against its layout, round trips at the edges of
// each field, what is refused, and the order of sequence numbers across the wrap.
#include "StateDatagram.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace arena;

namespace
{

// Tests EncodeState and DecodeState together and IsNewer by itself. The layout test compares exact
// bytes, because a round trip would still pass if both directions shared a mistake. The tests
// after it decode an encoded state, whole or damaged, and an empty optional means it was refused.
constexpr float Pi = 3.14159265f;

// Takes ints so that a value such as 0xff can be listed without a narrowing error, and appends
// them singly so that zero bytes stay in the string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int v : values)
        bytes += char(v);
    return bytes;
}

} // namespace

TEST(StateDatagram, LaysOutAStateBigEndianInItsUnits)
{
    PlayerState state;
    state.id = 7;
    state.sequence = 0x1234;
    state.x = 2.56f;    // 256 hundredths
    state.z = -1.0f;    // -100 hundredths
    state.heading = Pi; // half a turn
    state.fired = true;
    EXPECT_EQ(EncodeState(state),
              Bytes({'a', 7, 0x12, 0x34, 0x01, 0x00, 0xff, 0x9c, 0x80, 0x00, 0x01, 0x00}));
}

TEST(StateDatagram, RoundTripsAtTheEdgesOfEachField)
{
    struct Case
    {
        float x, z, heading;
        std::uint16_t sequence;
        bool fired;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false},
        {327.67f, -327.68f, 6.0f, 65535, true},
        {-0.01f, 0.01f, -Pi / 2, 1, false}, // a negative heading comes back as 3/4 of a turn
    };
    for (const Case &c : cases)
    {
        PlayerState state;
        state.id = 3;
        state.x = c.x;
        state.z = c.z;
        state.heading = c.heading;
        state.sequence = c.sequence;
        state.fired = c.fired;
        const std::optional<PlayerState> back = DecodeState(EncodeState(state));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->id, 3);
        EXPECT_EQ(back->sequence, c.sequence);
        // Positions travel in hundredths, so rounding may cost up to 0.005.
        EXPECT_NEAR(back->x, c.x, 0.006f);
        EXPECT_NEAR(back->z, c.z, 0.006f);
        // Compares modulo a full turn: -Pi / 2 comes back as 3 * Pi / 2, and the difference of 2 *
        // Pi has remainder 0.
        EXPECT_NEAR(std::remainder(back->heading - c.heading, 2 * Pi), 0, 1e-3f);
        EXPECT_EQ(back->fired, c.fired);
    }
}

TEST(StateDatagram, PinsPositionsOutOfRangeToTheEnds)
{
    PlayerState state;
    state.x = 1000;
    state.z = -1000;
    const std::optional<PlayerState> back = DecodeState(EncodeState(state));
    ASSERT_TRUE(back);
    // 1000 is 100000 hundredths; keeping just the low 16 bits would give -310.72, on the opposite
    // side.
    EXPECT_NEAR(back->x, 327.67f, 0.01f);
    EXPECT_NEAR(back->z, -327.68f, 0.01f);
}

TEST(StateDatagram, RefusesWhatIsNotAState)
{
    const std::string good = EncodeState(PlayerState{});
    EXPECT_TRUE(DecodeState(good));
    EXPECT_FALSE(DecodeState(good.substr(0, 11)));
    EXPECT_FALSE(DecodeState(good + 'x'));
    EXPECT_FALSE(DecodeState(""));
    EXPECT_FALSE(DecodeState("b" + good.substr(1)));
}

TEST(StateDatagram, OrdersSequenceNumbersAcrossTheWrap)
{
    struct Case
    {
        std::uint16_t a, b;
        bool newer;
    };
    // What counts is a - b modulo 65536, newer from 1 to 32767: 3 after 65530 is 9 ahead, while
    // 32768 after 0 is exactly half the range and not newer.
    const Case cases[] = {
        {1, 0, true},     {0, 1, false},     {5, 5, false},
        {0, 65535, true}, {3, 65530, true},  {65530, 3, false},
        {32767, 0, true}, {32768, 0, false}, {40000, 10000, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsNewer(c.a, c.b), c.newer) << c.a << " after " << c.b;
}
