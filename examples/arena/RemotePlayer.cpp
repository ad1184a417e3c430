// Interpolating between a remote player's last two states.
#include "RemotePlayer.h"

#include "Rules.h"

#include <algorithm>

namespace arena
{

// Smooths remote motion: TakeDatagram admits decoded states from other present players, Accept
// keeps the two newest, and At blends between them by the time since lastArrival.
CEng_Quaternion Facing(float heading)
{
    return CEng_Quaternion(heading, 0.0f, 1.0f, 0.0f);
}

void Place(CEng_Frame &frame, float x, float y, float z)
{
    frame.Position.Set(x, y, -z);
}

bool RemotePlayer::Accept(const PlayerState &state, Seconds now)
{
    if (states > 0 && !IsNewer(state.sequence, last.sequence))
        return false;
    // The first state fills both slots, so At holds it still instead of sliding it in from the
    // origin.
    previous = states > 0 ? last : state;
    last = state;
    lastArrival = now;
    states = std::min(states + 1, 2);
    // A later state without the flag must not erase a shot TakeShot has not yet collected.
    shotPending = shotPending || state.fired;
    return true;
}

Pose RemotePlayer::At(Seconds now) const
{
    // With an interval of 0.05 s, 0.02 s after arrival gives t = 0.4.
    const float t = float(std::clamp((now - lastArrival).count() / SendInterval, 0.0, 1.0));
    Pose pose;
    pose.x = previous.x + (last.x - previous.x) * t;
    pose.z = previous.z + (last.z - previous.z) * t;
    pose.orientation.Slerp(Facing(previous.heading), Facing(last.heading), t);
    return pose;
}

bool RemotePlayer::TakeShot()
{
    const bool shot = shotPending;
    shotPending = false;
    return shot;
}

bool TakeDatagram(std::string_view datagram, int selfId, const Roster &roster,
                  std::map<int, RemotePlayer> &remotes, Seconds now)
{
    const std::optional<PlayerState> state = DecodeState(datagram);
    if (!state || state->id == selfId || !roster.IsPresent(state->id))
        return false;
    return remotes[state->id].Accept(*state, now);
}

} // namespace arena
