// The numbers that make the game: the arena's size, how vehicles move, how shots fly and how
// often states go out. Distances are scene units, times seconds, angles radians.
#pragma once

namespace arena
{

constexpr float ArenaHalfSize = 10; // the ground runs from -10 to 10 in x and z
constexpr float SpawnRadius = 7;
constexpr float Speed = 4;       // units per second at full throttle
constexpr float TurnRate = 2.2f; // radians per second at full turn
constexpr float ShotRange = 14;
constexpr float HitRadius = 0.8f;     // how near the line of fire a vehicle's centre must be
constexpr double FireInterval = 0.5;  // between two shots of one vehicle
constexpr double SendInterval = 0.05; // 20 state datagrams a second

} // namespace arena
