// frames: a frame tree with nested transforms. A sun turns; its child, a planet, sits off to
// one side and is carried round by the sun's turn while it spins itself; the planet's child,
// a moon, is carried by both. Each frame draws only its own objects: the tree walk
// (DrawTree in common/Picture.cpp) nests the children in their parent's transform.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

namespace
{

CEng_Box *NewBox(float size, CEng_ColorRGB color)
{
    return new CEng_Box(CEng_Point3D(0, 0, 0), color, size, size, size);
}

class SolarSystem : public ExampleScene
{
public:
    bool Load(const std::string &) override
    {
        sun.Position.Set(0, 0, 8);
        sun.Orientation.EulerToQuat(-35, 0, 0); // tip the tree towards the camera
        sun.AngularVelocity.Set(0, 0, 0.02f);   // z turns about Z: the planet's orbit
        sun.AddObject(NewBox(1.0f, {0.95f, 0.75f, 0.2f}));

        planet.Position.Set(2.2f, 0, 0); // relative to the sun
        planet.AngularVelocity.Set(0, 0, 0.06f);
        planet.AddObject(NewBox(0.5f, {0.25f, 0.5f, 0.95f}));

        moon.Position.Set(0.8f, 0, 0);             // relative to the planet
        moon.AngularVelocity.Set(0.05f, 0.03f, 0); // x turns about Y, y about X
        moon.AddObject(NewBox(0.2f, {0.85f, 0.85f, 0.85f}));

        sun.AddFrame(&planet);
        planet.AddFrame(&moon);
        return true;
    }

    void Draw(float, int width, int height) override
    {
        StartPicture(width, height);
        DrawTree(&sun);
    }

private:
    CEng_Frame sun, planet, moon;
};

} // namespace

int main(int argc, char **argv)
{
    SolarSystem scene;
    return RunExample(argc, argv, scene);
}
