// Another player as this one sees it: its last two states and when they arrived. The picture
// moves it from the older state to the newer over one sending interval, so it is always drawn
// one interval behind: positions linearly, headings along the shorter arc with the engine's
// quaternion Slerp. A late or lost datagram only holds it at its newest state; nothing waits.
#pragma once

#include "Roster.h"
#include "StateDatagram.h"

#include <Engine/Engine.h>

#include <chrono>
#include <map>
#include <string_view>

namespace arena
{

using Seconds = std::chrono::duration<double>;

struct Pose
{
    float x = 0, z = 0;
    CEng_Quaternion orientation;
};

// The turn about the vertical axis that faces a vehicle's nose (+X) along heading.
CEng_Quaternion Facing(float heading);
// Puts a frame at (x, y, z) of the game. The game's coordinates are OpenGL's world
// coordinates; a frame counts its z into the screen, the other way round.
void Place(CEng_Frame &frame, float x, float y, float z);

class RemotePlayer
{
public:
    // Takes a state that is newer than the last one; false (and no change) for a stale one.
    bool Accept(const PlayerState &state, Seconds now);
    bool HasState() const { return states > 0; }
    // Where to draw it at time now.
    Pose At(Seconds now) const;
    // How long ago the newest state arrived.
    Seconds Age(Seconds now) const { return now - lastArrival; }
    const PlayerState &Newest() const { return last; }
    // True once after a state with its fired flag has arrived.
    bool TakeShot();

private:
    PlayerState previous, last;
    Seconds lastArrival{0};
    int states = 0;
    bool shotPending = false;
};

// Takes a datagram into the state of the player that sent it. False, changing nothing, for
// one that is no state (short, long, another program's), our own, one from a player who is
// not or no longer in the game, and a stale one.
bool TakeDatagram(std::string_view datagram, int selfId, const Roster &roster,
                  std::map<int, RemotePlayer> &remotes, Seconds now);

} // namespace arena
