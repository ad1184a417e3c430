// The demo's 3D scene: a frame tree of spinning boxes, a textured house that turns along an
// interpolated path, a rigged tube that bends and a particle fountain, each drawn with the GL
// state it needs.
//
// Ownership follows the engine's rules: the frames are ours; a frame releases the memory of
// the objects on its list without running their destructors. That suits the boxes, made with
// new and left to their frames. The models and the fountain own arrays, textures and a pool,
// so they are members of the scene instead, and are taken off their frames' lists before the
// frames go.
#pragma once

#include "OrientationPath.h"

#include <Engine/Engine.h>

#include <string>

class Scene
{
public:
    Scene();
    // Needs the GL context current: the house deletes its textures and display list.
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Loads the sprite, the house and the tube from the asset folder (the GL context must be
    // current).
    // False, after saying what is missing on standard error, when an asset cannot be loaded.
    bool Load(const std::string &folder);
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
    void DrawModels();
    void DrawFountain();

    double time = 0;
    bool fountainOn = true;
    OrientationPath housePath;

    MilkshapeModel house;
    AnimatedMilkshapeModel tube;
    CEng_Particle_System fountain;

    CEng_Frame boxRow;
    CEng_Frame boxFrames[3];
    CEng_Frame satellite;
    CEng_Frame houseFrame;
    CEng_Frame tubeFrame;
    CEng_Frame fountainFrame;
};
