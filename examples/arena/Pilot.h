// The bot's driver: it turns towards the nearest other vehicle, closes in to a few units,
// keeps off the walls and fires whenever that vehicle is in its line of fire.
#pragma once

#include "Vehicle.h"

namespace arena
{

Input Steer(const PlayerState &self, const std::map<int, Pose> &others);

} // namespace arena
