// first-window: the smallest host. GLUT makes the window and its GL context
// (common/Window.cpp); once the context is current, the engine draws one turning box into it.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

namespace
{

class OneBox : public ExampleScene
{
public:
    bool Load(const std::string &) override
    {
        frame.Position.Set(0, 0, 4); // 4 units in front of the camera
        frame.Orientation.EulerToQuat(25, 35, 0);
        frame.AngularVelocity.Set(0.015f, 0.01f, 0); // radians per picture
        // The frame owns the box and releases it with itself.
        frame.AddObject(
            new CEng_Box(CEng_Point3D(0, 0, 0), CEng_ColorRGB{0.95f, 0.55f, 0.15f}, 1, 1, 1));
        return true;
    }

    void Draw(float, int width, int height) override
    {
        StartPicture(width, height);
        frame.Render(); // one step of its turn, then the box
    }

private:
    CEng_Frame frame;
};

} // namespace

int main(int argc, char **argv)
{
    OneBox scene;
    return RunExample(argc, argv, scene);
}
