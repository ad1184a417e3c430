// Moving, firing and aiming on the ground plane.
#include "Vehicle.h"

#include "Rules.h"

#include <algorithm>
#include <cmath>

namespace arena
{

namespace
{
// Simulates the local vehicle on the x-z plane, where heading h points along (cos h, -sin h).
// Drive turns, moves and decides on a shot; NextDatagram, called with the same elapsed time, packs
// the result, and firedSinceSent carries shots from one to the other.
constexpr float Pi = 3.14159265f;
}

PlayerState SpawnState(int id)
{
    // Ten ids share the circle, 36 degrees apart: id 5 starts at about (-7, 0).
    const float angle = float(id) * 2 * Pi / 10;
    PlayerState state;
    state.id = id;
    state.x = SpawnRadius * std::cos(angle);
    state.z = -SpawnRadius * std::sin(angle);
    state.heading = angle + Pi; // forward (cos h, -sin h) points back at the centre
    return state;
}

int FindHit(float x, float z, float heading, const std::map<int, Pose> &targets)
{
    const float dx = std::cos(heading), dz = -std::sin(heading);
    int hit = -1;
    float nearest = ShotRange;
    for (const auto &[id, pose] : targets)
    {
        const float ox = pose.x - x, oz = pose.z - z;
        // Projection on the unit direction, then distance from its line: at heading 0, a target
        // offset (5, 0.5) gives along 5, across 0.5, a hit.
        const float along = ox * dx + oz * dz;
        const float across = std::fabs(ox * dz - oz * dx);
        if (along > 0 && along <= nearest && across <= HitRadius)
        {
            nearest = along;
            hit = id;
        }
    }
    return hit;
}

bool Vehicle::Drive(const Input &input, double dt)
{
    const float step = float(dt);
    state.heading += std::clamp(input.turn, -1.0f, 1.0f) * TurnRate * step;
    // Keeps the heading within -Pi to Pi, so it loses no float precision over long play.
    state.heading = std::remainder(state.heading, 2 * Pi);
    const float distance = std::clamp(input.throttle, -1.0f, 1.0f) * Speed * step;
    state.x =
        std::clamp(state.x + std::cos(state.heading) * distance, -ArenaHalfSize, ArenaHalfSize);
    state.z =
        std::clamp(state.z - std::sin(state.heading) * distance, -ArenaHalfSize, ArenaHalfSize);
    sinceShot += dt;
    if (!input.fire || sinceShot < FireInterval)
        return false;
    sinceShot = 0;
    firedSinceSent = true;
    return true;
}

bool Vehicle::NextDatagram(double dt, std::string &datagram)
{
    sinceSent += dt;
    if (sinceSent < SendInterval)
        return false;
    // Keeps the rate when steps do not divide the interval, without a burst after a stall.
    sinceSent = std::min(sinceSent - SendInterval, SendInterval);
    ++state.sequence;
    state.fired = firedSinceSent;
    // Cleared once packed, so each shot is flagged in one datagram.
    firedSinceSent = false;
    datagram = EncodeState(state);
    return true;
}

} // namespace arena
