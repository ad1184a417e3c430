// The own vehicle: the line of fire, the rate of shots and of state datagrams, the walls.
#include "Vehicle.h"
#include "Rules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace arena;

namespace
{

// Drives a Vehicle in fixed steps of 1/30 s, so the expected counts follow from simulated time
// alone. Each frame calls Drive, which moves the vehicle and reports a shot; the datagram test
// then calls NextDatagram, which has something to send only when one is due. FindHit is tested
// separately, on targets placed by this helper, and returns the id of the vehicle hit or -1.
Pose At(float x, float z)
{
    Pose pose;
    pose.x = x;
    pose.z = z;
    return pose;
}

} // namespace

TEST(FindHit, TakesTheNearestVehicleOnTheLineOfFire)
{
    // Shooting from the origin along +X (heading 0).
    struct Case
    {
        const char *label;
        std::map<int, Pose> targets;
        int hit;
    };
    // With two targets, the farther one has the lower id and lies exactly on the line, so neither
    // map order nor closeness to the line can pick 6.
    const Case cases[] = {
        {"straight ahead", {{4, At(5, 0)}}, 4},
        {"just inside the radius", {{4, At(5, HitRadius * 0.9f)}}, 4},
        {"just outside the radius", {{4, At(5, HitRadius * 1.1f)}}, -1},
        {"behind", {{4, At(-5, 0)}}, -1},
        {"out of range", {{4, At(ShotRange + 1, 0)}}, -1},
        {"the nearer of two", {{4, At(8, 0)}, {6, At(3, 0.2f)}}, 6},
        {"nobody", {}, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindHit(0, 0, 0, c.targets), c.hit) << c.label;
    // Heading a quarter turn faces -Z.
    EXPECT_EQ(FindHit(0, 0, 3.14159265f / 2, {{2, At(0, -5)}}), 2);
}

TEST(Vehicle, FiresAtMostOncePerInterval)
{
    Vehicle vehicle(0);
    Input fire;
    fire.fire = true;
    int shots = 0;
    const double step = 1.0 / 30;
    for (int frame = 0; frame < 60; ++frame) // two seconds
        shots += vehicle.Drive(fire, step);
    EXPECT_EQ(shots, int(2 / FireInterval));
}

TEST(Vehicle, SendsNumberedStatesAtTheSendingRateWithTheShotFlag)
{
    Vehicle vehicle(1);
    Input fire;
    fire.fire = true;
    std::string datagram;
    int sent = 0, flagged = 0;
    std::uint16_t last = 0;
    const double step = 1.0 / 30;
    for (int frame = 0; frame < 90; ++frame) // three seconds
    {
        vehicle.Drive(fire, step);
        if (!vehicle.NextDatagram(step, datagram))
            continue;
        const std::optional<PlayerState> state = DecodeState(datagram);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->id, 1);
        EXPECT_EQ(state->sequence, std::uint16_t(last + 1));
        last = state->sequence;
        ++sent;
        flagged += state->fired;
    }
    EXPECT_NEAR(sent, 3 / SendInterval, 1);
    // Shots and datagrams run at separate rates, so each shot must be flagged in exactly one
    // datagram: a lost flag or a repeated one changes this count.
    EXPECT_EQ(flagged, int(3 / FireInterval));
}

TEST(Vehicle, StaysInsideTheWalls)
{
    Vehicle vehicle(0); // starts on the +X side, facing the middle
    Input reverse;
    reverse.throttle = -1;
    for (int frame = 0; frame < 300; ++frame)
        vehicle.Drive(reverse, 1.0 / 30);
    // Ten seconds of reversing must end on the wall itself, neither beyond it nor short of it.
    EXPECT_FLOAT_EQ(vehicle.State().x, ArenaHalfSize);
}
