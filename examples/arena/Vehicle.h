// The player's own vehicle: driven by an input each fixed step, kept on the ground, firing at
// most once per FireInterval, and turned into numbered state datagrams at the sending rate.
#pragma once

#include "RemotePlayer.h"
#include "Rules.h"
#include "StateDatagram.h"

#include <map>
#include <string>

namespace arena
{

struct Input
{
    float turn = 0;     // -1 (right) to 1 (left)
    float throttle = 0; // -1 (reverse) to 1 (forward)
    bool fire = false;
};

// Where a vehicle starts: on a circle around the centre, by user id, facing the centre.
PlayerState SpawnState(int id);

// The target a shot from (x, z) along heading hits: the nearest vehicle whose centre lies
// within HitRadius of the line of fire and within ShotRange ahead; -1 when none.
int FindHit(float x, float z, float heading, const std::map<int, Pose> &targets);

class Vehicle
{
public:
    explicit Vehicle(int id) : state(SpawnState(id)) {}

    // One step of dt seconds; true when the vehicle fired in it.
    bool Drive(const Input &input, double dt);
    const PlayerState &State() const { return state; }

    // The next datagram when the sending interval has passed, otherwise false. Each datagram
    // carries the next sequence number, and the fired flag when a shot went since the last.
    bool NextDatagram(double dt, std::string &datagram);

private:
    PlayerState state;
    double sinceShot = 1e9;
    double sinceSent = SendInterval;
    bool firedSinceSent = false;
};

} // namespace arena
