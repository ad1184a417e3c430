// The engine's own loaders on what the tools write: LoadTGA on the font and the sprite, with
// each glyph where the font's texture coordinates look for it, MilkshapeModel on the converted
// cube, to the same geometry, materials and texture names, and AnimatedMilkshapeModel on the
// rigged tube. GL calls go to the call
// recorder; message boxes are collected instead of shown.
#include "CubeModel.h"
#include "TgaImage.h"
#include "ToolRun.h"

#include <Engine/assets/AnimatedMilkshapeModel.h>
#include <Engine/assets/MilkshapeModel.h>
#include <Engine/assets/Texture.h>
#include <Engine/platform/MessageBox.h>
#include <GlRecorder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{

std::vector<std::string> boxes;

void CollectBox(const char *text, const char *caption)
{
    boxes.push_back(std::string(caption) + ": " + text);
}

class EngineLoadsToolOutputTest : public ScratchTest
{
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        GlRecorder::Reset();
        boxes.clear();
        previousHandler = SetMessageBoxHandler(CollectBox);
    }
    void TearDown() override
    {
        SetMessageBoxHandler(previousHandler);
        ScratchTest::TearDown();
    }

    void Run(const std::string &program, const std::vector<std::string> &args)
    {
        const ToolResult result = RunTool(program, args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }

    // LoadTGA on path into texture, whose pixels are then the caller's to free. (The texture
    // is filled in place: the class has no copy constructor of its own to return it with.)
    void Load(const std::filesystem::path &path, CEng_Texture &texture)
    {
        texture = CEng_Texture{};
        std::string name = path.string();
        EXPECT_TRUE(LoadTGA(&texture, name.data())) << name;
    }

    MessageBoxHandler previousHandler = nullptr;
};

// Ink in the rectangle of texture space [s0, s1) x [t0, t1); row 0 of the pixels is t = 0.
long InkAt(const CEng_Texture &texture, float s0, float s1, float t0, float t1)
{
    long sum = 0;
    for (auto y = unsigned(std::lround(t0 * texture.Height)); y < std::lround(t1 * texture.Height);
         ++y)
        for (auto x = unsigned(std::lround(s0 * texture.Width));
             x < std::lround(s1 * texture.Width); ++x)
            sum += texture.Pixels[(y * texture.Width + x) * 4 + 3];
    return sum;
}

// Glyph c's cell in the font's texture coordinates, lower and upper half apart.
long GlyphInk(const CEng_Texture &texture, char c, float from = 0, float to = 1)
{
    const int glyph = c - 32;
    const float cx = float(glyph % 16) / 16.0f;
    const float cy = float(glyph / 16) / 8.0f;
    const float bottom = 1 - cy - 0.125f;
    return InkAt(texture, cx, cx + 0.0625f, bottom + from * 0.125f, bottom + to * 0.125f);
}

class FontThroughLoadTgaTest : public EngineLoadsToolOutputTest,
                               public ::testing::WithParamInterface<bool>
{
};

TEST_P(FontThroughLoadTgaTest, GlyphsSitWhereTheFontSamples)
{
    const auto path = scratch / "font.tga";
    std::vector<std::string> args{path.string()};
    if (GetParam())
        args.insert(args.begin(), "--rle");
    Run(MAKE_FONT_TGA, args);
    CEng_Texture texture;
    Load(path, texture);
    ASSERT_NE(texture.Pixels, nullptr);
    EXPECT_EQ(texture.BitsPerPixel, 32u);
    ASSERT_EQ(texture.Width, 256u);
    ASSERT_EQ(texture.Height, 256u);

    for (char c : {'A', 'W', '#', '~'})
        EXPECT_GT(GlyphInk(texture, c), 0) << c;
    EXPECT_EQ(GlyphInk(texture, ' '), 0);
    EXPECT_GT(InkAt(texture, 0.0625f, 0.125f, 0.625f, 0.75f), 0) << "'A' at column 1, row 2";
    // Upright as drawn: the quad's bottom edge takes the cell's lower t.
    EXPECT_EQ(GlyphInk(texture, '_', 0.5f, 1.0f), 0);
    EXPECT_EQ(GlyphInk(texture, '^', 0.0f, 0.5f), 0);

    // The same pixels as an independent reader sees them, rows in the opposite order.
    const TgaImage reference = ReadTga(path);
    for (unsigned y = 0; y < texture.Height; ++y)
        ASSERT_EQ(std::memcmp(texture.Pixels + y * texture.Width * 4,
                              reference.At(0, int(texture.Height - 1 - y)), texture.Width * 4),
                  0)
            << "row " << y;
    std::free(texture.Pixels);
    EXPECT_TRUE(boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Encodings, FontThroughLoadTgaTest, ::testing::Bool(),
                         [](const auto &info)
                         { return info.param ? "RunLength" : "Uncompressed"; });

TEST_F(EngineLoadsToolOutputTest, SpriteLoadsAtItsSize)
{
    const auto path = scratch / "sprite.tga";
    Run(MAKE_SPRITE_TGA, {"--size", "32", path.string()});
    CEng_Texture texture;
    Load(path, texture);
    ASSERT_NE(texture.Pixels, nullptr);
    EXPECT_EQ(texture.BitsPerPixel, 32u);
    EXPECT_EQ(texture.Width, 32u);
    EXPECT_EQ(texture.Height, 32u);
    EXPECT_EQ(texture.Pixels[3], 0) << "corner";
    EXPECT_GE(texture.Pixels[(16 * 32 + 16) * 4 + 3], 240) << "centre";
    std::free(texture.Pixels);
}

void ExpectFloats(const float *actual, std::initializer_list<float> expected, const char *what)
{
    int i = 0;
    for (float value : expected)
        EXPECT_FLOAT_EQ(actual[i++], value) << what << "[" << i - 1 << "]";
}

// Every triangle in file order is a fan corner of the cube's faces, with its position, normal
// and texture coordinates (t as GL takes it, equal to the OBJ's v).
void ExpectCubeGeometry(const MilkshapeModel &model)
{
    ASSERT_EQ(model.vertexCount, CubeVertices);
    ASSERT_EQ(model.triangleCount, CubeTriangles);
    for (int i = 0; i < model.triangleCount; ++i)
    {
        const Model::Triangle &triangle = model.triangles[i];
        const int fan[3] = {0, i % 2 + 1, i % 2 + 2};
        for (int k = 0; k < 3; ++k)
        {
            const CubeCorner &corner = CubeFaces[i / 2][fan[k]];
            SCOPED_TRACE("triangle " + std::to_string(i) + " corner " + std::to_string(k));
            const int vertex = triangle.vertexIndices[k];
            ASSERT_GE(vertex, 0);
            ASSERT_LT(vertex, model.vertexCount);
            ExpectFloats(model.vertices[vertex].location,
                         {corner.position[0], corner.position[1], corner.position[2]}, "location");
            ExpectFloats(triangle.vertexNormals[k],
                         {corner.normal[0], corner.normal[1], corner.normal[2]}, "normal");
            EXPECT_EQ(triangle.s[k], corner.u);
            EXPECT_EQ(triangle.t[k], corner.v);
        }
    }
    ASSERT_EQ(model.meshCount, CubeGroups);
    for (int m = 0; m < model.meshCount; ++m)
    {
        EXPECT_EQ(model.meshes[m].materialIndex, m);
        ASSERT_EQ(model.meshes[m].triangleCount, CubeTriangles / 2);
        for (int i = 0; i < CubeTriangles / 2; ++i)
            EXPECT_EQ(model.meshes[m].triangleIndices[i], m * CubeTriangles / 2 + i);
    }
    ASSERT_EQ(model.materialCount, CubeMaterials);
    const Model::Material &red = model.materials[0];
    ExpectFloats(red.ambient, {0.1f, 0, 0, 1}, "red ambient");
    ExpectFloats(red.diffuse, {1, 0, 0, 1}, "red diffuse");
    ExpectFloats(red.specular, {0.5f, 0.5f, 0.5f, 1}, "red specular");
    ExpectFloats(red.emissive, {0, 0, 0, 1}, "red emissive");
    EXPECT_FLOAT_EQ(red.shininess, 64) << "Ns 500 of 1000 is 64 of GL's 128";
    EXPECT_STREQ(red.textureFile, "");
    const Model::Material &crate = model.materials[1];
    ExpectFloats(crate.diffuse, {1, 1, 1, 0.5f}, "crate diffuse");
    ExpectFloats(crate.emissive, {0, 0, 0.25f, 0.5f}, "crate emissive");
}

TEST_F(EngineLoadsToolOutputTest, CubeLoadsWithTexturesNamedRelativeToTheModel)
{
    const auto model = scratch / "models" / "cube.ms3d";
    std::filesystem::create_directories(model.parent_path());
    Run(OBJ2MS3D, {WriteCubeModel(scratch / "source").string(), model.string()});

    MilkshapeModel loaded;
    ASSERT_TRUE(loaded.loadModelData(model.string().c_str()));
    ExpectCubeGeometry(loaded);
    EXPECT_EQ(std::string(loaded.materials[1].textureFile),
              model.parent_path().string() + "\\../source/textures/crate.tga");
}

TEST_F(EngineLoadsToolOutputTest, CubeLoadsWithTexturesNamedRelativeToTheHost)
{
    const auto source = scratch / "source";
    const auto model = scratch / "models" / "cube.ms3d";
    std::filesystem::create_directories(model.parent_path());
    std::filesystem::create_directories(source / "textures");
    Run(MAKE_SPRITE_TGA, {"--size", "8", (source / "textures" / "crate.tga").string()});
    Run(OBJ2MS3D,
        {"--relative-to", scratch.string(), WriteCubeModel(source).string(), model.string()});

    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    MilkshapeModel loaded;
    const bool read = loaded.loadModelData("models/cube.ms3d");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(read);
    ExpectCubeGeometry(loaded);
    EXPECT_STREQ(loaded.materials[1].textureFile, "source/textures/crate.tga");
    EXPECT_EQ(loaded.materials[0].textureId, 0u);
    EXPECT_NE(loaded.materials[1].textureId, 0u) << "the texture was found and uploaded";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace

TEST_F(EngineLoadsToolOutputTest, TubeLoadsWithItsSkeletonAndBends)
{
    const std::string path = (scratch / "tube.ms3d").string();
    const ToolResult result = RunTool(MAKE_TUBE_MS3D, {"--joints", "5", path});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    AnimatedMilkshapeModel tube;
    ASSERT_TRUE(tube.loadModelData(path.c_str()));
    ASSERT_TRUE(tube.isAnimated());
    EXPECT_EQ(tube.skeleton.joints.size(), 5u);
    EXPECT_FLOAT_EQ(tube.skeleton.duration(), 2);
    // 3 units tall at rest; at its deepest bend (1 s) the tip leans well to the left.
    const Model::Vertex &tip = tube.posedVertices.back();
    EXPECT_NEAR(tip.location[1], 3, 1e-5);
    tube.setPoseTime(1, true);
    EXPECT_LT(tip.location[0], -1);
    EXPECT_TRUE(boxes.empty());
}
