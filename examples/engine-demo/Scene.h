// The demo's 3D scene: a frame tree of spinning boxes, a textured house that turns along an
// interpolated path and a particle fountain, each drawn with the GL state it needs.
//
// Ownership follows the engine's rules: the frames are ours; a frame releases the memory of
// the objects on its list without running their destructors, which is right for the boxes
// but would leak the house's arrays and textures and the fountain's pool, so those two are
// taken off their frames' lists before the frames go.
#pragma once

#include "OrientationPath.h"

#include <Engine/Engine.h>

#include <memory>

class Scene
{
public:
    Scene();
    // Needs the GL context current: the house deletes its textures and display list.
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Loads the sprite and the house from the current folder (the GL context must be current).
    // False, after saying what is missing on standard error, when an asset cannot be loaded.
    bool Load();
    // Moves everything on by this much scene time; 0 holds the scene still.
    void Advance(double seconds);
    // Draws the scene over the whole viewport of a width x height picture.
    void Draw(int width, int height);

    // With the fountain off nothing new is emitted and the living particles die out.
    void SetFountain(bool on);
    bool FountainOn() const { return fountainOn; }

private:
    void BuildBoxes();
    void SetUpFountain();
    void DrawBoxes(int height);
    void DrawHouse();
    void DrawFountain();

    double time = 0;
    bool fountainOn = true;
    OrientationPath housePath;

    std::unique_ptr<MilkshapeModel> house;
    std::unique_ptr<CEng_Particle_System> fountain;

    CEng_Frame boxRow;
    CEng_Frame boxFrames[3];
    CEng_Frame satellite;
    CEng_Frame houseFrame;
    CEng_Frame fountainFrame;
};
