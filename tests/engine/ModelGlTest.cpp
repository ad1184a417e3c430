// A model loaded from an MS3D file and drawn in a frame on a real offscreen context: each mesh
// shows its material's colour or its texture, the right way up, whatever format the texture has.
#include "ImageMagick.h"
#include "Ms3dFixtures.h"
#include "TgaFiles.h"

#include <OffscreenContext.h>

#include <Engine/assets/MilkshapeModel.h>
#include <Engine/platform/GL.h>
#include <Engine/scene/Frame.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace
{
constexpr int Side = 64;

// 8 x 8, 32 bits: the four rows stored first (the bottom of the image, t below 0.5) green, the
// four above them blue.
Bytes GreenBelowBlue()
{
    Bytes file = TgaHeader(2, 8, 8, 32);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            file = file + (row < 4 ? Bytes{0, 255, 0, 255} : Bytes{255, 0, 0, 255}); // B G R A
    return file;
}

::testing::AssertionResult Near(RGBA pixel, int r, int g, int b, int tolerance)
{
    if (std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance &&
        std::abs(pixel.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel is " << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b);
}

// Loads the two squares, the right one textured from the given file, draws them in a frame and
// checks the picture: the untextured square in its material's colour, the textured one green
// below blue, within the tolerance the texture's format allows.
void ExpectSquaresDrawn(const std::string &texture, int tolerance)
{
    OffscreenContext context(Side, Side);
    ASSERT_TRUE(context.IsCurrent());
    // Left square: emission (0.5, 0, 0), no texture. Right square: white emission, textured,
    // its stored t 0 at the top of the image.
    Ms3dModel file = TwoSquares();
    file.materials[1].texture = texture;
    const std::string path = ScratchPath("gl.ms3d");
    ASSERT_TRUE(WriteMs3d(path, file));

    MilkshapeModel model;
    ASSERT_TRUE(model.loadModelData(path.c_str()));
    std::remove(path.c_str());
    ASSERT_NE(model.materials[1].textureId, 0u);
    CEng_Frame frame;
    frame.AddObject(&model);
    // No lights: what shows is each material's emission (times the texture where there is one).
    glEnable(GL_LIGHTING);
    EXPECT_TRUE(frame.Render());
    frame.Objects = nullptr; // the model lives on the stack, not in the frame's care

    EXPECT_TRUE(Near(context.Pixel(16, 48), 128, 0, 0, 2)) << "untextured, top";
    EXPECT_TRUE(Near(context.Pixel(16, 16), 128, 0, 0, 2)) << "untextured, bottom";
    EXPECT_TRUE(Near(context.Pixel(48, 56), 0, 0, 255, tolerance)) << "textured, top";
    EXPECT_TRUE(Near(context.Pixel(48, 8), 0, 255, 0, tolerance)) << "textured, bottom";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The list leaves the last mesh's texture bound and enabled.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), model.materials[1].textureId);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}
} // namespace

TEST(ModelGlTest, ALoadedModelShowsItsMaterialColourAndItsTexture)
{
    const std::string texture = WriteScratchFile("model-gl", GreenBelowBlue());
    ExpectSquaresDrawn(texture, 2);
    std::remove(texture.c_str());
}

// Models made in modellers mostly name PNG or JPEG textures.
TEST(ModelGlTest, TexturesInPngAndJpegShowUpright)
{
    if (!HasImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string tga = WriteScratchFile("model-gl-source", GreenBelowBlue());
    // JPEG keeps flat colours closely, though not exactly.
    const std::pair<const char *, int> formats[] = {{"png", 2}, {"jpg", 12}};
    for (const auto &[format, tolerance] : formats)
    {
        SCOPED_TRACE(format);
        const std::string texture = ScratchPath(std::string("model-gl.") + format);
        Convert("tga:" + tga + " -auto-orient -quality 100 " + format + ":" + texture);
        ExpectSquaresDrawn(texture, tolerance);
        std::remove(texture.c_str());
    }
    std::remove(tga.c_str());
}
