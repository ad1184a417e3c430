// model: an MS3D model with two materials, one of them textured: a crate of chequered sides
// under a plain lid, converted from crate.obj by obj2ms3d at build time and lit by one light.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

#include <GL/gl.h>

#include <cstdio>
#include <memory>

namespace
{

class Crate : public ExampleScene
{
public:
    bool Load(const std::string &assets) override
    {
        const std::string file = assets + "/crate.ms3d";
        // Loading also makes the materials' textures, so the context must be current.
        if (!crate->loadModelData(file.c_str()))
        {
            std::fprintf(stderr, "model: cannot read %s\n", file.c_str());
            return false;
        }
        crate->Position.Set(0, -0.2f, 4);
        return true;
    }

    void Draw(float seconds, int width, int height) override
    {
        turn += seconds * 0.6f;
        StartPicture(width, height);
        // A light from above and in front; its position is taken in the camera's frame.
        const float direction[4] = {0.4f, 0.8f, 0.6f, 0};
        const float ambient[4] = {0.35f, 0.35f, 0.35f, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);

        crate->Orientation.EulerToQuat(25, 30 + turn * 57.29578f, 0);
        glPushMatrix();
        crate->Apply();  // the model's own Position and Orientation
        crate->Render(); // records its display list the first time, replays it after
        glPopMatrix();
    }

    // The model's textures and display list go while the context is current.
    void Unload() override { crate.reset(); }

private:
    std::unique_ptr<MilkshapeModel> crate = std::make_unique<MilkshapeModel>();
    float turn = 0;
};

} // namespace

int main(int argc, char **argv)
{
    Crate scene;
    return RunExample(argc, argv, scene);
}
