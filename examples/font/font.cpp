// font: text over a scene with the engine's default font. The font prints in its own 800 x 600
// orthographic projection and restores both matrices, so it comes last in a picture, over
// whatever the scene drew.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

#include <GL/gl.h>

namespace
{

class Caption : public ExampleScene
{
public:
    bool Load(const std::string &assets) override
    {
        // 16 x 32 units per glyph; TextureId is 0 when the file could not be loaded.
        font.Font_Init((assets + "/font.tga").c_str(), 16, 32);
        frame.Position.Set(0, 0.3f, 5);
        frame.Orientation.EulerToQuat(30, 20, 0);
        frame.AngularVelocity.Set(0.02f, 0, 0);
        frame.AddObject(
            new CEng_Box(CEng_Point3D(0, 0, 0), CEng_ColorRGB{0.3f, 0.6f, 0.4f}, 1.4f, 1.4f, 1.4f));
        return font.TextureId != 0;
    }

    void Draw(float seconds, int width, int height) override
    {
        now += seconds;
        ++pictures;
        StartPicture(width, height);
        frame.Render();

        glColor3f(1, 0.9f, 0.5f); // the text takes the current colour
        font.glPrint(20, 550, "Engine font: 95 glyphs");
        glColor3f(0.6f, 0.9f, 1);
        font.glPrint(20, 40, "picture %d   %.1f s", pictures, now);
        // The long overload: a 400 x 300 projection makes the same glyphs twice as large.
        glColor3f(1, 1, 1);
        font.glPrint(80, 130, 400, 300, "Hello!");
    }

    void Unload() override { font.Font_Shutdown(); }

private:
    CEng_Font font;
    CEng_Frame frame;
    float now = 0;
    int pictures = 0;
};

} // namespace

int main(int argc, char **argv)
{
    Caption scene;
    return RunExample(argc, argv, scene);
}
