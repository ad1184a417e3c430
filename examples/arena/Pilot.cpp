// The bot's few rules, in order of importance: a wall ahead wins over a target.
#include "Pilot.h"

#include "Rules.h"

#include <algorithm>
#include <cmath>

namespace arena
{

namespace
{

constexpr float Pi = 3.14159265f;
constexpr float PreferredDistance = 4;
constexpr float WallMargin = 1.5f;
constexpr float AimTolerance = 0.1f; // radians either side of the target

// The turn that brings heading onto the direction towards (dx, dz), in -pi..pi.
float TurnTowards(float heading, float dx, float dz)
{
    return std::remainder(std::atan2(-dz, dx) - heading, 2 * Pi);
}

} // namespace

Input Steer(const PlayerState &self, const std::map<int, Pose> &others)
{
    Input input;
    const bool nearWall = std::fabs(self.x) > ArenaHalfSize - WallMargin ||
                          std::fabs(self.z) > ArenaHalfSize - WallMargin;
    const Pose *target = nullptr;
    float distance = 0;
    for (const auto &[id, pose] : others)
    {
        const float d = std::hypot(pose.x - self.x, pose.z - self.z);
        if (!target || d < distance)
        {
            target = &pose;
            distance = d;
        }
    }
    if (!target)
    {
        // Nobody to chase: circle about the middle.
        input.turn = 0.4f;
        input.throttle = nearWall ? 0.2f : 0.8f;
        return input;
    }
    const float aim = TurnTowards(self.heading, target->x - self.x, target->z - self.z);
    input.turn = std::clamp(aim * 3, -1.0f, 1.0f);
    input.throttle = distance > PreferredDistance ? 1.0f : -0.3f;
    if (nearWall)
    {
        const float home = TurnTowards(self.heading, -self.x, -self.z);
        if (std::fabs(home) > Pi / 2)
        {
            input.turn = std::clamp(home * 3, -1.0f, 1.0f);
            input.throttle = 0.2f;
        }
    }
    input.fire = std::fabs(aim) < AimTolerance && distance < ShotRange;
    return input;
}

} // namespace arena
