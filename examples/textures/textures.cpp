// textures: one quad per image format the loader reads, each file made by another program
// (ImageMagick) at build time: TGA uncompressed (type 2) and run-length encoded (type 10), each
// at 24 bits and at 32 bits with an alpha channel, which the quads blend over the background.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

#include <GL/gl.h>

namespace
{

struct Sample
{
    const char *file;
    const char *label;
};

const Sample Samples[] = {
    {"rose-type2-24.tga", "TGA 2 24"},
    {"rose-type10-24.tga", "TGA 10 24"},
    {"glow-type2-32.tga", "TGA 2 32"},
    {"glow-type10-32.tga", "TGA 10 32"},
};
const int SampleCount = sizeof Samples / sizeof Samples[0];

class Gallery : public ExampleScene
{
public:
    bool Load(const std::string &assets) override
    {
        for (int i = 0; i < SampleCount; ++i)
            if (!(names[i] = LoadGLTexture((assets + "/" + Samples[i].file).c_str())))
                return false;
        font.Font_Init((assets + "/font.tga").c_str(), 16, 32);
        return font.TextureId != 0;
    }

    void Draw(float, int width, int height) override
    {
        StartPicture(width, height, 0.3f, 0.3f, 0.35f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // the 32-bit images' alpha
        for (int i = 0; i < SampleCount; ++i)
        {
            // A quad 1.6 units wide, in a row 8 units in front of the camera. Texture row
            // t = 0 is the file's first stored row, the bottom one for these files.
            const float left = -3.6f + i * 1.8f;
            glBindTexture(GL_TEXTURE_2D, names[i]);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0), glVertex3f(left, -0.8f, -8);
            glTexCoord2f(1, 0), glVertex3f(left + 1.6f, -0.8f, -8);
            glTexCoord2f(1, 1), glVertex3f(left + 1.6f, 0.8f, -8);
            glTexCoord2f(0, 1), glVertex3f(left, 0.8f, -8);
            glEnd();
        }
        glColor3f(1, 1, 0.8f);
        for (int i = 0; i < SampleCount; ++i)
            font.glPrint(20 + i * 200, 130, "%s", Samples[i].label);
    }

    void Unload() override
    {
        glDeleteTextures(SampleCount, names);
        font.Font_Shutdown();
    }

private:
    unsigned int names[SampleCount] = {};
    CEng_Font font;
};

} // namespace

int main(int argc, char **argv)
{
    Gallery scene;
    return RunExample(argc, argv, scene);
}
