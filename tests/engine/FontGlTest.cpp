// The bitmap font on a real offscreen context: each glyph shows its own cell of the texture
// where glPrint puts it, and the state after a print is what its call sequence leaves.
#include "TgaFiles.h"

#include <OffscreenContext.h>

#include <Engine/assets/Font.h>
#include <Engine/platform/GL.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr int CellPixels = 16;

// The colour of glyph g's cell: different for every glyph.
std::array<int, 3> GlyphColour(int glyph)
{
    return {10 + 2 * glyph, 255 - 2 * glyph, 128};
}

// A 256 x 128 grid of 16 x 16 cells, each glyph's cell filled with its colour, opaque; cells
// without a glyph are black and transparent. Rows are stored bottom first, and the grid counts
// its rows from the top.
std::string WriteFontTexture()
{
    Bytes file = TgaHeader(2, 16 * CellPixels, 8 * CellPixels, 32);
    for (int row = 0; row < 8 * CellPixels; ++row)
        for (int x = 0; x < 16 * CellPixels; ++x)
        {
            const int glyph = (7 - row / CellPixels) * 16 + x / CellPixels;
            if (glyph < 95)
            {
                const std::array<int, 3> c = GlyphColour(glyph);
                file =
                    file + Bytes{static_cast<unsigned char>(c[2]), static_cast<unsigned char>(c[1]),
                                 static_cast<unsigned char>(c[0]), 255};
            }
            else
                file = file + Bytes{0, 0, 0, 0};
        }
    return WriteScratchFile("font-grid", file);
}

::testing::AssertionResult Shows(RGBA pixel, std::array<int, 3> c)
{
    if (std::abs(pixel.r - c[0]) <= 1 && std::abs(pixel.g - c[1]) <= 1 &&
        std::abs(pixel.b - c[2]) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel is " << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b)
           << ", expected " << c[0] << ", " << c[1] << ", " << c[2];
}

const std::array<int, 3> Black{0, 0, 0};

int GlyphOf(char code)
{
    return code - 32;
}

class FontGlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(context.IsCurrent()); }
    void TearDown() override
    {
        font.Font_Shutdown();
        std::remove(texture.c_str());
    }

    OffscreenContext context{160, 120};
    std::string texture = WriteFontTexture();
    CEng_Font font;
};
} // namespace

TEST_F(FontGlTest, GlyphsShowTheirCellsWherePrintPutsThem)
{
    // Glyphs of 16 x 16 units in a 160 x 120 projection: one unit per pixel.
    font.Font_Init(texture.c_str(), 16, 16);
    ASSERT_NE(font.TextureId, 0u);
    font.glPrint(32, 48, 160, 120, "AB");
    font.glPrint(0, 0, 160, 120, "~");
    EXPECT_TRUE(Shows(context.Pixel(40, 56), GlyphColour(GlyphOf('A'))));
    EXPECT_TRUE(Shows(context.Pixel(56, 56), GlyphColour(GlyphOf('B'))));
    EXPECT_TRUE(Shows(context.Pixel(72, 56), Black)) << "after the last glyph";
    EXPECT_TRUE(Shows(context.Pixel(40, 44), Black)) << "below the line";
    EXPECT_TRUE(Shows(context.Pixel(8, 8), GlyphColour(GlyphOf('~'))))
        << "from the lower-left corner";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FontGlTest, TheShortPrintUsesAn800By600Projection)
{
    // 100 units are 20 pixels across a 160 x 120 viewport.
    font.Font_Init(texture.c_str(), 100, 100);
    font.glPrint(400, 300, "A");
    EXPECT_TRUE(Shows(context.Pixel(90, 70), GlyphColour(GlyphOf('A'))));
    EXPECT_TRUE(Shows(context.Pixel(78, 70), Black));
    EXPECT_TRUE(Shows(context.Pixel(102, 70), Black));
}

TEST_F(FontGlTest, AfterAPrintTheStateIsWhatItsCallsLeave)
{
    font.Font_Init(texture.c_str(), 16, 16);
    GLuint scene = 0;
    glGenTextures(1, &scene);
    const struct
    {
        bool on; // depth test, lighting, blending and texturing before the print
        GLenum matrixMode;
        const char *text;
    } cases[] = {{false, GL_PROJECTION, "A"}, {true, GL_MODELVIEW, "A"}, {false, GL_MODELVIEW, ""}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string("text \"") + c.text + "\", state " + (c.on ? "on" : "off"));
        for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_BLEND, GL_TEXTURE_2D})
            c.on ? glEnable(cap) : glDisable(cap);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBindTexture(GL_TEXTURE_2D, scene);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -3, 3, -4, 4);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.5f, 0.25f, 0);
        glMatrixMode(c.matrixMode);
        GLfloat projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

        font.glPrint(10, 10, 160, 120, c.text);

        GLint mode = 0, bound = 0, source = 0, destination = 0, attributes = -1;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        // Enabled just before glPushAttrib(GL_TEXTURE_BIT), so the pop turns it back on
        // after the print's own glDisable.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(GLuint(bound), scene) << "the binding comes back with the attributes";
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE);
        EXPECT_EQ(attributes, 0);
        GLfloat projectionAfter[16], modelviewAfter[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_EQ(projectionAfter[i], projection[i]) << "projection element " << i;
            EXPECT_EQ(modelviewAfter[i], modelview[i]) << "modelview element " << i;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glDeleteTextures(1, &scene);
}
