// obj2ms3d: the converted cube reads back through assimp, a reader of the full MS3D format,
// with its counts, corners and materials; OBJ input that cannot be converted is refused with
// the file and line.
#include "CubeModel.h"
#include "ToolRun.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{

// Converts OBJ files written into the scratch folder and judges the outcome from outside: exit
// code, messages, raw bytes, and the scene assimp loads from the result. Convert is the single way
// into the tool. The refusal suite derives from this fixture to reuse it with a table of bad
// inputs, and the last test compares whole output files while the texture behind the model
// changes.
class Obj2Ms3dTest : public ScratchTest
{
protected:
    ToolResult Convert(const std::filesystem::path &obj, const std::filesystem::path &ms3d)
    {
        return RunTool(OBJ2MS3D, {obj.string(), ms3d.string()});
    }
};

TEST_F(Obj2Ms3dTest, CubeReadsBackWithItsGeometryAndMaterials)
{
    const auto model = scratch / "models" / "cube.ms3d";
    // The model goes into a different folder from its source, so the texture path stored in it has
    // to climb out of models, which the last check relies on.
    std::filesystem::create_directories(model.parent_path());
    const ToolResult result = Convert(WriteCubeModel(scratch / "source"), model);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const std::vector<std::uint8_t> bytes = ReadBytes(model);
    // Bytes up to index 15 are read below, so a shorter file has to end the test here.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "MS3D000000");
    // The version is a 32-bit little-endian number straight after the 10-byte signature, and the
    // 16-bit vertex count follows at byte 14.
    EXPECT_EQ(bytes[10] | bytes[11] << 8 | bytes[12] << 16 | bytes[13] << 24, 4);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, CubeVertices);

    Assimp::Importer importer;
    // No post-processing flags are passed, so assimp is not asked to join vertices or to split
    // polygons, and the triangles counted below come from the file.
    const aiScene *scene = importer.ReadFile(model.string(), 0);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumMeshes, unsigned(CubeGroups));

    unsigned triangles = 0;
    // Vertices repeat across faces and meshes; the set keeps one of each position. As each
    // coordinate must be 1 or -1, eight different entries mean that all 2 x 2 x 2 corners occur.
    std::set<std::tuple<float, float, float>> corners;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh *mesh = scene->mMeshes[m];
        EXPECT_EQ(mesh->mNumFaces, 6u) << "three quads per material";
        triangles += mesh->mNumFaces;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            EXPECT_EQ(mesh->mFaces[f].mNumIndices, 3u);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        {
            const aiVector3D &p = mesh->mVertices[v];
            EXPECT_EQ(std::abs(p.x), 1.0f);
            EXPECT_EQ(std::abs(p.y), 1.0f);
            EXPECT_EQ(std::abs(p.z), 1.0f);
            corners.insert({p.x, p.y, p.z});
        }
    }
    EXPECT_EQ(triangles, unsigned(CubeTriangles));
    EXPECT_EQ(corners.size(), 8u) << "every corner of the cube is used";

    // The first group is red and untextured, the second carries the texture, named relative
    // to the model's folder.
    const aiMaterial *red = scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
    const aiMaterial *crate = scene->mMaterials[scene->mMeshes[1]->mMaterialIndex];
    aiColor4D diffuse;
    ASSERT_EQ(red->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
    EXPECT_EQ(diffuse, aiColor4D(1, 0, 0, 1));
    EXPECT_EQ(red->GetTextureCount(aiTextureType_DIFFUSE), 0u);
    aiString texture;
    ASSERT_EQ(crate->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
    EXPECT_STREQ(texture.C_Str(), ".\\../source/textures/crate.tga");
}

// One MS3D group per OBJ group and material, however the faces are interleaved; polygons
// become fans of triangles.
TEST_F(Obj2Ms3dTest, GroupsFollowObjGroupsAndMaterials)
{
    WriteText(scratch / "paints.mtl", "newmtl blue\nKd 0 0 1\nnewmtl green\nKd 0 1 0\n");
    // The first usemtl comes before the mtllib that defines blue, so the converter has to accept a
    // material name it has not yet seen defined.
    WriteText(scratch / "shapes.obj", R"(usemtl blue
mtllib paints.mtl
v 0 0 0
v 1 0 0
v 2 1 0
v 1 2 0
v 0 1 0
g a
f 1 2 3 4 5
usemtl green
f 1 2 3
usemtl blue
f 1 2 3 4
g b
f 3 4 5
)");
    ASSERT_EQ(Convert(scratch / "shapes.obj", scratch / "shapes.ms3d").exitCode, 0);

    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile((scratch / "shapes.ms3d").string(), 0);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 3u);
    // The blue part of group a collects the pentagon as 3 triangles and the quad as 2, although a
    // green face stands between them. The green part of a and the blue part of b hold one triangle
    // each.
    const unsigned faces[] = {3 + 2, 1, 1};
    for (unsigned m = 0; m < 3; ++m)
        EXPECT_EQ(scene->mMeshes[m]->mNumFaces, faces[m]) << "group " << m;
    // Blue is used in both a and b: two groups, but one shared material entry.
    EXPECT_EQ(scene->mMeshes[0]->mMaterialIndex, scene->mMeshes[2]->mMaterialIndex);
    EXPECT_NE(scene->mMeshes[0]->mMaterialIndex, scene->mMeshes[1]->mMaterialIndex);
}

// One OBJ text the converter must refuse, with a part of the message it must give.
struct BadObjCase
{
    const char *name;
    std::string obj;
    const char *message; // expected within the error
};

// Test listings show the case by its name.
void PrintTo(const BadObjCase &c, std::ostream *os)
{
    *os << c.name;
}

// Adds the parameter in a derived class, so the plain conversion tests keep running once instead
// of once per bad input.
class Obj2Ms3dRefusalTest : public Obj2Ms3dTest, public ::testing::WithParamInterface<BadObjCase>
{
};

TEST_P(Obj2Ms3dRefusalTest, NamesTheProblem)
{
    WriteText(scratch / "bad.obj", GetParam().obj);
    const ToolResult result = Convert(scratch / "bad.obj", scratch / "bad.ms3d");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // A refused input must not leave an output file behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(scratch / "bad.ms3d"));
}

const BadObjCase BadObjCases[] = {
    {"IndexZero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",
     "bad.obj:4: vertex index 0 is out of range"},
    {"IndexPastEnd", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "bad.obj:4: vertex index 4"},
    {"NegativePastStart", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n", "bad.obj:4: vertex index -4"},
    {"TexcoordMissing", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n",
     "bad.obj:4: texture coordinate index 1"},
    {"TwoCorners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face needs at least 3 corners"},
    {"NotANumber", "v 0 zero 0\n", "bad.obj:1: 'zero' is not a number"},
    {"ShortVertex", "v 0 0\n", "bad.obj:1: v needs at least 3 numbers"},
    {"TooManySlashes", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3\n", "is not a face corner"},
    {"MissingLibrary", "mtllib nowhere.mtl\n", "cannot open"},
    {"UnknownMaterial", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl paint\nf 1 2 3\n",
     "material 'paint' is not defined"},
    {"NoFaces", "o lonely\nv 0 0 0\nv 1 0 0\nv 0 1 0\n", "bad.obj: the model has no faces"},
    {"NotAnObj", "<html>\n<body>a model</body>\n</html>\n",
     "bad.obj: not an OBJ model (no OBJ statement in it)"},
    {"Empty", "", "bad.obj: not an OBJ model"},
    {"PngHeader", "\x89PNG\r\n\x1a\n", "bad.obj: not an OBJ model"},
    {"Binary", std::string("v 0 0 0\n\0\x01\x02\n", 12),
     "bad.obj:2: binary data, not OBJ or MTL text"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, Obj2Ms3dRefusalTest, ::testing::ValuesIn(BadObjCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A texture the engine will not load is named in a warning, with the reason; the model is
// written all the same, byte for byte as with a good texture.
TEST_F(Obj2Ms3dTest, WarnsAboutATextureTheEngineWillNotLoad)
{
    const auto obj = WriteCubeModel(scratch / "source");
    const auto texture = scratch / "source" / "textures" / "crate.tga";
    std::filesystem::create_directories(texture.parent_path());
    // The explicit length keeps the zero bytes; built from the bare literal, the string would be
    // empty. With the 3 bytes added the file has 21, so the short case's 19 keep the 18 header
    // bytes and one byte after them.
    const std::string goodTga = std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0", 18) + "abc";
    struct TextureCase
    {
        const char *name;
        std::string bytes;
        const char *warning; // null when there is none
    };
    const TextureCase cases[] = {
        {"Good", goodTga, nullptr},
        {"Text", "a note, not a picture\n", "not an image this engine reads"},
        {"Short", goodTga.substr(0, 19), "truncated"},
    };
    std::vector<std::uint8_t> goodModel;
    for (const TextureCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The texture is replaced in place, so the OBJ and the path it names stay the same from
        // case to case.
        WriteText(texture, c.bytes);
        // The models differ in file name but share a folder, so the relative texture path inside
        // them is the same and the files can be compared byte for byte.
        const auto model = scratch / (std::string(c.name) + ".ms3d");
        const ToolResult result = Convert(obj, model);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (c.warning)
            EXPECT_NE(result.err.find("warning: the engine will not load texture " +
                                      texture.lexically_normal().string() + ": " + c.warning),
                      std::string::npos)
                << result.err;
        else
            EXPECT_EQ(result.err, "");
        // The first pass stores the reference that later passes are compared with, so the good
        // texture must stay first in the table.
        if (goodModel.empty())
            goodModel = ReadBytes(model);
        EXPECT_EQ(ReadBytes(model), goodModel);
    }
}

} // namespace
