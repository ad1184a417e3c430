// offscreen: a picture without a display. EGL on Mesa's surfaceless platform gives the GL
// context (common/Offscreen.cpp), the engine draws into it and the picture is written as a
// PNG: a host for servers, tests and batch renders. Boxes passing through each other show
// that the offscreen buffer has depth as a window does.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

namespace
{

struct Slab
{
    float x, y, angle; // angle about Z, degrees
    CEng_ColorRGB color;
};

const Slab Slabs[] = {
    {-0.6f, 0.0f, 30, {0.85f, 0.25f, 0.25f}},
    {0.0f, 0.3f, -20, {0.25f, 0.75f, 0.35f}},
    {0.6f, -0.1f, 60, {0.25f, 0.45f, 0.9f}},
};

class Crossing : public ExampleScene
{
public:
    bool Load(const std::string &) override
    {
        for (int i = 0; i < 3; ++i)
        {
            const Slab &slab = Slabs[i];
            frames[i].Position.Set(slab.x, slab.y, 5);
            frames[i].Orientation.EulerToQuat(40, 0, slab.angle);
            frames[i].AngularVelocity.Set(0.01f * (i + 1), 0, 0);
            frames[i].AddObject(new CEng_Box(CEng_Point3D(0, 0, 0), slab.color, 2.2f, 0.5f, 0.5f));
        }
        return true;
    }

    void Draw(float, int width, int height) override
    {
        StartPicture(width, height, 0.9f, 0.9f, 0.88f);
        for (CEng_Frame &frame : frames)
            frame.Render();
    }

private:
    CEng_Frame frames[3];
};

} // namespace

int main(int argc, char **argv)
{
    Crossing scene;
    // Without options this example draws offscreen, so it runs where there is no display.
    char headless[] = "--headless", out[] = "--out", file[] = "offscreen.png";
    char *offscreen[] = {argv[0], headless, out, file, nullptr};
    return argc > 1 ? RunExample(argc, argv, scene) : RunExample(4, offscreen, scene);
}
