// LoadGLTexture on a real OpenGL context: the texture drawn on a quad shows the file's pixels,
// both filters are linear, the texture is left bound and the host's unpack alignment is kept.
#include "TgaFiles.h"

#include <Engine/assets/Texture.h>
#include <Engine/platform/GL.h>

#include <OffscreenContext.h>

#include <gtest/gtest.h>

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
} // namespace
