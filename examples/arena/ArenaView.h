// The picture of the arena: the ground and its walls, each vehicle as boxes in a frame tree
// (hull, turret on the hull, barrel on the turret) in its player's colour, the particles of
// shots and hits, and the HUD over it all. The camera looks down on the whole arena, so that
// every player is in every picture.
#pragma once

#include "Effects.h"
#include "Hud.h"
#include "Palette.h"
#include "RemotePlayer.h"

#include <Engine/Engine.h>

#include <map>
#include <memory>
#include <string>

namespace arena
{

struct Pixel
{
    int x = 0, y = 0; // from the picture's top left
    bool visible = false;
};

class ArenaView
{
public:
    ArenaView();
    // Needs the GL context current: the font and the sprites go with it.
    ~ArenaView();
    ArenaView(const ArenaView &) = delete;
    ArenaView &operator=(const ArenaView &) = delete;

    // Loads the font and the sprite from the asset folder; false, after saying which file is
    // missing, when it cannot.
    bool Load(const std::string &folder);

    // One picture of width x height: the vehicles at their poses, then the effects and the HUD.
    void Draw(int width, int height, const std::map<int, std::pair<Pose, Colour>> &vehicles,
              const HudText &hud);
    Effects &Particles() { return effects; }

    // Where a point on a vehicle's turret top at (x, z) was drawn in the last picture.
    Pixel TurretPixel(float x, float z) const;

private:
    struct Model;
    Model &ModelFor(int id, const Colour &colour);

    CEng_Frame ground;
    std::map<int, std::unique_ptr<Model>> models;
    Effects effects;
    Hud hudText;
    double modelview[16] = {}, projection[16] = {};
    int viewport[4] = {};
};

} // namespace arena
