// textures: one quad per image format the loader reads, each file made by another program
// (ImageMagick) at build time. The top row is the TGAs of every loader: uncompressed (type 2)
// and run-length encoded (type 10), at 24 bits and at 32 bits with an alpha channel, which the
// quads blend over the background. Below, PNG (with and without alpha), JPEG and BMP, then a
// TGA stored from the top, a greyscale one and two colour-mapped ones. Every rose stands
// upright whatever order its file stores the rows in.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

#include <GL/gl.h>

#include <cstring>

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
    {"rose.png", "PNG"},
    {"glow.png", "PNG alpha"},
    {"rose.jpg", "JPEG"},
    {"rose.bmp", "BMP"},
    {"rose-top-first.tga", "TGA top"},
    {"rose-grey.tga", "TGA 3 grey"},
    {"rose-mapped.tga", "TGA 1 map"},
    {"rose-mapped-rle.tga", "TGA 9 map"},
};
const int SampleCount = sizeof Samples / sizeof Samples[0];
const int Columns = 4;

// The quads stand 8 units in front of the camera, where the 45 degree view is 2 * 8 *
// tan(22.5 degrees) units high. The labels are printed in the font's 800 x 600 projection,
// which has 300 of its units from the middle to the top.
const float Depth = 8;
const float HalfHeight = 3.3137f;
const float FontUnitsPerUnit = 300 / HalfHeight;
const float HalfQuad = 0.6f;

// The middle of sample i's quad.
float CentreX(int i)
{
    return (i % Columns - 1.5f) * 1.95f;
}

float CentreY(int i)
{
    return 2.25f - (i / Columns) * 2.05f;
}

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
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // the images' alpha
        for (int i = 0; i < SampleCount; ++i)
        {
            // Every texture is upright: t = 0 is the image's bottom row.
            const float x = CentreX(i), y = CentreY(i);
            glBindTexture(GL_TEXTURE_2D, names[i]);
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0), glVertex3f(x - HalfQuad, y - HalfQuad, -Depth);
            glTexCoord2f(1, 0), glVertex3f(x + HalfQuad, y - HalfQuad, -Depth);
            glTexCoord2f(1, 1), glVertex3f(x + HalfQuad, y + HalfQuad, -Depth);
            glTexCoord2f(0, 1), glVertex3f(x - HalfQuad, y + HalfQuad, -Depth);
            glEnd();
        }
        glColor3f(1, 1, 0.8f);
        for (int i = 0; i < SampleCount; ++i)
        {
            // Centred under the quad, one glyph's height below it (glyphs advance 16 units).
            const float labelWidth = 16.0f * std::strlen(Samples[i].label);
            font.glPrint(int(400 + CentreX(i) * FontUnitsPerUnit - labelWidth / 2),
                         int(300 + (CentreY(i) - HalfQuad) * FontUnitsPerUnit - 36), "%s",
                         Samples[i].label);
        }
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
