// LoadGLTexture on a real OpenGL context: the texture drawn on a quad shows the file's pixels,
// both filters are linear, the texture is left bound and the host's unpack alignment is kept;
// files of every kind that ImageMagick writes show its own decode of them, upright.
#include "ImageMagick.h"
#include "TgaFiles.h"

#include <Engine/assets/Texture.h>
#include <Engine/platform/GL.h>

#include <OffscreenContext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
// Each texel covers Scale x Scale screen pixels; Scale is odd, so the middle pixel of a block
// samples its texel's centre and linear filtering shows that texel unmixed.
const int Scale = 11;
const int Columns = 3;
const int Rows = 2;

struct Shown
{
    const char *name;
    Bytes file;
    unsigned bytesPerPixel;
};

void DrawFullScreenQuad()
{
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

TEST(LoadGLTextureOnContext, ShowsThePixelsOfTheFile)
{
    OffscreenContext context(Columns * Scale, Rows * Scale);
    ASSERT_TRUE(context.IsCurrent());
    // File pixels B, G, R(, A), first row at the bottom. The 24-bit rows are 9 bytes long.
    const Bytes bgr = {10, 20, 250, 30, 240, 40, 200, 50, 60, 70, 80, 90, 255, 255, 255, 0, 0, 0};
    const Bytes bgra = {10, 20, 250, 255, 30,  240, 40,  128, 200, 50, 60, 64,
                        70, 80, 90,  255, 255, 255, 255, 200, 0,   0,  0,  255};
    const std::vector<Shown> cases = {
        {"uncompressed24", TgaHeader(2, Columns, Rows, 24) + bgr, 3},
        {"compressed32", TgaHeader(10, Columns, Rows, 32) + Bytes{5} + bgra, 4},
    };
    for (const Shown &shown : cases)
    {
        SCOPED_TRACE(shown.name);
        const std::string path = WriteScratchFile(shown.name, shown.file);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        BoxCapture capture;
        const GLuint texture = LoadGLTexture(path.c_str());
        std::remove(path.c_str());
        ASSERT_NE(texture, 0u);
        EXPECT_TRUE(capture.Boxes().empty());

        GLint bound = 0, minFilter = 0, magFilter = 0, alignment = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(GLuint(bound), texture);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        EXPECT_EQ(alignment, 8);

        DrawFullScreenQuad();
        const Bytes &file = shown.bytesPerPixel == 3 ? bgr : bgra;
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < Columns; ++column)
            {
                const unsigned char *texel =
                    &file[size_t(row * Columns + column) * shown.bytesPerPixel];
                const RGBA seen =
                    context.Pixel(column * Scale + Scale / 2, row * Scale + Scale / 2);
                EXPECT_EQ(seen.r, texel[2]) << row << ", " << column;
                EXPECT_EQ(seen.g, texel[1]) << row << ", " << column;
                EXPECT_EQ(seen.b, texel[0]) << row << ", " << column;
                EXPECT_EQ(seen.a, shown.bytesPerPixel == 4 ? texel[3] : 255)
                    << row << ", " << column;
            }
        glDeleteTextures(1, &texture);
        glDisable(GL_TEXTURE_2D);
    }
}

// A picture of smooth gradients (which JPEG keeps closely) with alpha varying, as PAM.
const unsigned PictureWidth = 13;
const unsigned PictureHeight = 7;

void WriteGradientPicture(const std::string &path)
{
    std::string pam = "P7\nWIDTH " + std::to_string(PictureWidth) + "\nHEIGHT " +
                      std::to_string(PictureHeight) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (unsigned y = 0; y < PictureHeight; ++y)
        for (unsigned x = 0; x < PictureWidth; ++x)
        {
            pam += char(20 + x * 17);
            pam += char(230 - y * 30);
            pam += char(60 + x * 5 + y * 12);
            pam += char(250 - x * 9 - y * 7);
        }
    std::ofstream(path, std::ios::binary) << pam;
}

struct Written
{
    const char *name;
    const char *format; // ImageMagick's name of the format it writes and reads back
    const char *options;
    int tolerance;
};

// Every kind of file the texture path reads, each with alpha where the kind has it. TGAs that
// start at the top and TGAs with an image ID (a comment), greyscale, colour-mapped and 16-bit
// ones, raw and run-length encoded.
const Written WrittenFiles[] = {
    {"tga-top-first", "tga", "-alpha off -type TrueColor -compress None -orient TopLeft", 0},
    {"tga-top-first-rle-alpha", "tga", "-type TrueColorAlpha -compress RLE -orient TopLeft", 0},
    {"tga-image-id", "tga", "-set comment gamekit -alpha off -type TrueColor -compress None", 0},
    {"tga-image-id-rle-alpha", "tga", "-set comment gamekit -type TrueColorAlpha -compress RLE", 0},
    {"tga-grey", "tga", "-type Grayscale -compress None", 0},
    {"tga-grey-rle-top-first", "tga", "-type Grayscale -compress RLE -orient TopLeft", 0},
    {"tga-colour-mapped", "tga", "-type Palette -compress None", 0},
    {"tga-colour-mapped-rle", "tga", "-type Palette -compress RLE", 0},
    // Five bits a channel, widened differently by the two decoders: the last bit may differ.
    {"tga-16", "tga", "-alpha off -depth 5 -compress None", 1},
    {"tga-16-rle", "tga", "-alpha off -depth 5 -compress RLE", 1},
    {"png-rgb", "png", "-alpha off -type TrueColor", 0},
    {"png-rgba", "png", "-type TrueColorAlpha", 0},
    {"png-grey", "png", "-type Grayscale", 0},
    {"png-grey-alpha", "png", "-type GrayscaleAlpha", 0},
    {"png-colour-mapped", "png", "-type Palette", 0},
    {"png-colour-mapped-alpha", "png", "-type PaletteAlpha", 0},
    {"png-16-bit", "png", "-type TrueColorAlpha -depth 16", 0},
    // Two JPEG decoders round their transforms differently.
    {"jpeg-rgb", "jpg", "-alpha off -quality 95 -sampling-factor 1x1", 6},
    {"jpeg-grey", "jpg", "-type Grayscale -quality 95", 6},
    {"bmp-rgb", "bmp", "-alpha off -type TrueColor", 0},
    {"bmp-rgba", "bmp", "-type TrueColorAlpha", 0},
    {"bmp-colour-mapped", "bmp", "-type Palette -compress None", 0},
};

// The files carry no name that tells their format: the loader must go by what they hold.
TEST(LoadGLTextureOnContext, ShowsWhatImageMagickReadsUpright)
{
    if (!HasImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const int Scale = 5;
    OffscreenContext context(int(PictureWidth) * Scale, int(PictureHeight) * Scale);
    ASSERT_TRUE(context.IsCurrent());
    const std::string dir = ScratchPath("formats");
    std::filesystem::create_directories(dir);
    const std::string source = dir + "/source.pam";
    WriteGradientPicture(source);
    for (const Written &written : WrittenFiles)
    {
        SCOPED_TRACE(written.name);
        const std::string file = dir + "/" + written.name + ".texture";
        const std::string raw = dir + "/" + written.name + ".rgba";
        Convert(source + " " + written.options + " " + written.format + ":" + file);
        // ImageMagick's decode, top row first.
        Convert(std::string(written.format) + ":" + file + " -auto-orient -depth 8 rgba:" + raw);
        const Bytes expected = ReadWholeFile(raw);
        ASSERT_EQ(expected.size(), size_t(PictureWidth) * PictureHeight * 4);

        BoxCapture capture;
        const GLuint texture = LoadGLTexture(file.c_str());
        ASSERT_NE(texture, 0u);
        EXPECT_TRUE(capture.Boxes().empty());
        glClear(GL_COLOR_BUFFER_BIT);
        DrawFullScreenQuad();
        int worst = 0;
        for (unsigned y = 0; y < PictureHeight; ++y)
            for (unsigned x = 0; x < PictureWidth; ++x)
            {
                // GL's row 0 is the bottom of the image.
                const RGBA seen =
                    context.Pixel(int(x) * Scale + Scale / 2, int(y) * Scale + Scale / 2);
                const unsigned char *want =
                    &expected[((PictureHeight - 1 - y) * PictureWidth + x) * 4];
                for (const int difference :
                     {seen.r - want[0], seen.g - want[1], seen.b - want[2], seen.a - want[3]})
                    worst = std::max(worst, std::abs(difference));
            }
        EXPECT_LE(worst, written.tolerance);
        glDeleteTextures(1, &texture);
        glDisable(GL_TEXTURE_2D);
    }
    std::filesystem::remove_all(dir);
}
} // namespace
