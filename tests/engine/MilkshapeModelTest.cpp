// The MS3D reader: every field it keeps, the files it refuses (and that a refusal changes and
// allocates nothing), texture path resolution, and loading a file with its textures.
#include "Ms3dFixtures.h"
#include "RecordedCalls.h"
#include "TgaFiles.h"

#include <Engine/assets/MilkshapeModel.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// What a model holds, to see that a refused load left it alone.
struct Held
{
    // The order is vertices, triangles, meshes, materials, the same in both arrays, as HeldBy
    // fills them.
    int counts[4];
    // Only the addresses are compared, so an array that was replaced is noticed, but not a change
    // of its contents in place.
    const void *arrays[4];
    bool operator==(const Held &other) const
    {
        // Comparing raw bytes works only while the struct has no padding, whose bytes would be
        // indeterminate. With 4-byte ints the counts fill 16 bytes, so pointers of 4 or 8 bytes
        // follow without a gap; a new member of another size could break that.
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};

// Takes a shallow snapshot that owns nothing, so it must be compared while the model is still
// alive.
Held HeldBy(const Model &model)
{
    return {{model.vertexCount, model.triangleCount, model.meshCount, model.materialCount},
            {model.vertices, model.triangles, model.meshes, model.materials}};
}

// Expects parseModelData to refuse bytes into both an empty and a loaded model, leaving each as
// it was. (Anything a refusal left allocated shows up as a leak in the sanitizer builds.)
void ExpectRefused(const std::vector<std::uint8_t> &bytes, const std::string &why)
{
    MilkshapeModel empty;
    MilkshapeModel loaded;
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // case.
    ASSERT_TRUE(Parse(loaded, TwoSquares()));
    // Both snapshots have to be taken before the first refused call, or they would record the
    // state they are meant to check.
    const Held emptyBefore = HeldBy(empty);
    const Held loadedBefore = HeldBy(loaded);
    EXPECT_FALSE(empty.parseModelData(bytes.data(), bytes.size(), "m.ms3d")) << why;
    EXPECT_FALSE(loaded.parseModelData(bytes.data(), bytes.size(), "m.ms3d")) << why;
    EXPECT_TRUE(HeldBy(empty) == emptyBefore) << why;
    EXPECT_TRUE(HeldBy(loaded) == loadedBefore) << why;
    // The snapshot shows only that nothing changed; this also pins that a model which never loaded
    // has no vertex array.
    EXPECT_EQ(empty.vertices, nullptr) << why;
}

// The size of the file up to the end of its material section.
size_t GeometrySize(Ms3dModel file)
{
    // The parameter is a copy, so switching the section off here does not alter the caller's
    // fixture.
    file.animationSection = false;
    return EncodeMs3d(file).size();
}
} // namespace

// Fills a one-triangle file with values that mostly differ from field to field, so that a reader
// mixing up two fields, corners or colours fails a comparison.
TEST(MilkshapeModelTest, ReadsEveryFieldTheModelKeeps)
{
    Ms3dModel file;
    // The lowest version the reader accepts; most other tests here use the fixture's own.
    file.version = 3;
    // The -1 in the middle shows that the bone byte is read as signed: unsigned it would come back
    // as 255.
    const std::int8_t bones[3] = {5, -1, 0};
    for (int i = 0; i < 3; ++i)
    {
        Ms3dVertex vertex;
        vertex.location[0] = 1.5f * float(i);
        vertex.location[1] = -2.0f;
        vertex.location[2] = float(i) + 0.125f;
        vertex.boneId = bones[i];
        file.vertices.push_back(vertex);
    }
    // The corners are deliberately not in vertex order, so a reader that numbered them 0, 1, 2
    // itself would fail.
    Ms3dTriangle triangle = FlatTriangle(2, 0, 1);
    for (int k = 0; k < 3; ++k)
    {
        // Gives the nine components the values 0 to 0.8 in steps of 0.1; corner 1, component 2
        // gets 0.5, for example. Transposed corners and components would therefore show.
        for (int c = 0; c < 3; ++c)
            triangle.vertexNormals[k][c] = float(3 * k + c) / 10;
        triangle.s[k] = 0.25f + float(k);
    }
    // The loader keeps 1 - t, so 0.25, 0 and 1 must come back as 0.75, 1 and 0. All of these are
    // exact in binary, which allows the plain equality check below.
    const float storedT[3] = {0.25f, 0, 1};
    std::memcpy(triangle.t, storedT, sizeof storedT);
    file.triangles = {triangle};
    file.groups = {{"body", {0}, 0}};
    Ms3dMaterial material;
    // Each colour has its own step: the last components are about 0.3, 0.6, 0.9 and 0.15, so two
    // swapped colours would not match.
    for (int i = 0; i < 4; ++i)
    {
        material.ambient[i] = 0.1f * float(i);
        material.diffuse[i] = 0.2f * float(i);
        material.specular[i] = 0.3f * float(i);
        material.emissive[i] = 0.05f * float(i);
    }
    material.shininess = 42;
    material.texture = "wood.tga";
    file.materials = {material};

    MilkshapeModel model;
    ASSERT_TRUE(Parse(model, file));
    ASSERT_EQ(model.vertexCount, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(model.vertices[i].boneId, bones[i]);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(model.vertices[i].location[c], file.vertices[i].location[c]);
    }
    ASSERT_EQ(model.triangleCount, 1);
    const Model::Triangle &read = model.triangles[0];
    EXPECT_THAT(read.vertexIndices, ElementsAre(2, 0, 1));
    // The normals must arrive bit for bit, unlike t, which is flipped on the way in.
    EXPECT_EQ(std::memcmp(read.vertexNormals, triangle.vertexNormals, sizeof read.vertexNormals),
              0);
    EXPECT_THAT(read.s, ElementsAre(0.25f, 1.25f, 2.25f));
    EXPECT_THAT(read.t, ElementsAre(0.75f, 1.0f, 0.0f));
    ASSERT_EQ(model.meshCount, 1);
    EXPECT_EQ(model.meshes[0].materialIndex, 0);
    EXPECT_EQ(model.meshes[0].triangleCount, 1);
    EXPECT_EQ(model.meshes[0].triangleIndices[0], 0);
    ASSERT_EQ(model.materialCount, 1);
    const Model::Material &m = model.materials[0];
    EXPECT_EQ(std::memcmp(m.ambient, material.ambient, sizeof m.ambient), 0);
    EXPECT_EQ(std::memcmp(m.diffuse, material.diffuse, sizeof m.diffuse), 0);
    EXPECT_EQ(std::memcmp(m.specular, material.specular, sizeof m.specular), 0);
    EXPECT_EQ(std::memcmp(m.emissive, material.emissive, sizeof m.emissive), 0);
    EXPECT_EQ(m.shininess, 42);
    EXPECT_STREQ(m.textureFile, "wood.tga");
    EXPECT_EQ(m.textureId, 0u) << "parsing loads no texture";
    // Parsing makes no display list either; the first Render does that.
    EXPECT_FALSE(model.listBuilt);
}

// Versions from 3 upwards load, without an upper limit, and the identifier must match in full,
// including case and last digit.
TEST(MilkshapeModelTest, HeaderDecidesWhetherTheFileIsRead)
{
    // Version -4 guards the sign: read as unsigned it would be a huge number and pass a check for
    // at least 3.
    const struct
    {
        const char *identifier;
        std::int32_t version;
        bool loads;
    } cases[] = {{"MS3D000000", 3, true},  {"MS3D000000", 4, true},   {"MS3D000000", 1000, true},
                 {"MS3D000000", 2, false}, {"MS3D000000", -4, false}, {"MS3D000001", 4, false},
                 {"ms3d000000", 4, false}};
    for (const auto &c : cases)
    {
        Ms3dModel file = TwoSquares();
        file.identifier = c.identifier;
        file.version = c.version;
        const std::string why = std::string(c.identifier) + " v" + std::to_string(c.version);
        if (c.loads)
        {
            // A fresh model for each case, so that the triangle count cannot come from an earlier
            // load.
            MilkshapeModel model;
            EXPECT_TRUE(Parse(model, file)) << why;
            EXPECT_EQ(model.triangleCount, 4) << why;
        }
        else
            ExpectRefused(EncodeMs3d(file), why);
    }
}

// Each case breaks one reference in an otherwise valid file. An index equal to the count is the
// first one outside: the fixture has 6 vertices, 4 triangles and 2 materials, hence the 6, 4 and 2
// below.
TEST(MilkshapeModelTest, IndicesOutsideTheFileAreRefused)
{
    const struct
    {
        const char *why;
        // Changes the fixture in place. The index 65535 would turn into -1 if read as signed 16
        // bits and slip past a check against the upper bound alone; clearing a list leaves the
        // indices that refer to it standing.
        std::function<void(Ms3dModel &)> spoil;
    } cases[] = {
        {"vertex index past the vertices",
         [](Ms3dModel &f) { f.triangles[3].vertexIndices[2] = 6; }},
        {"vertex index at the top of the range",
         [](Ms3dModel &f) { f.triangles[0].vertexIndices[0] = 65535; }},
        {"triangle index past the triangles",
         [](Ms3dModel &f) { f.groups[1].triangleIndices[1] = 4; }},
        {"material index past the materials", [](Ms3dModel &f) { f.groups[0].materialIndex = 2; }},
        {"material index with no materials", [](Ms3dModel &f) { f.materials.clear(); }},
        {"triangles but no vertices", [](Ms3dModel &f) { f.vertices.clear(); }},
    };
    for (const auto &c : cases)
    {
        // Built anew for each case, so the faults do not add up.
        Ms3dModel file = TwoSquares();
        c.spoil(file);
        ExpectRefused(EncodeMs3d(file), c.why);
    }
}

// Tries each possible length of one file: below the end of the materials it must be refused, from
// there on it must load.
TEST(MilkshapeModelTest, AFileThatEndsBeforeItsSectionsDoIsRefused)
{
    Ms3dModel file = TwoSquares();
    // Puts a name into the last material, so the second loop can tell that this material was read
    // completely.
    file.materials[1].texture = "wood.tga";
    const std::vector<std::uint8_t> bytes = EncodeMs3d(file);
    // The boundary between the two loops. Each shorter cut is copied into a vector of its own, so
    // a read past the cut also leaves that vector's contents; at length 0 the vector is empty and
    // its data pointer may be null.
    const size_t geometry = GeometrySize(file);
    // Every cut short of the end of the materials, down to nothing at all.
    for (size_t size = 0; size < geometry; ++size)
        ExpectRefused(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(size)),
                      "cut at " + std::to_string(size));
    // Whatever follows the materials is not read, so cuts into it change nothing.
    for (size_t size = geometry; size <= bytes.size(); ++size)
    {
        MilkshapeModel model;
        // Passes the whole buffer with a smaller size, so the reader has to go by the size it is
        // given.
        EXPECT_TRUE(model.parseModelData(bytes.data(), size, "m.ms3d")) << size;
        EXPECT_EQ(model.materialCount, 2);
        EXPECT_STREQ(model.materials[1].textureFile, "wood.tga");
    }
}

TEST(MilkshapeModelTest, BytesAfterTheMaterialsChangeNothing)
{
    std::vector<std::uint8_t> bytes = EncodeMs3d(TwoSquares());
    // The filler is not zero, so reading it as a count or a field would give a visibly wrong
    // result.
    bytes.insert(bytes.end(), 1000, 0xEE);
    MilkshapeModel model;
    ASSERT_TRUE(model.parseModelData(bytes.data(), bytes.size(), "m.ms3d"));
    EXPECT_EQ(model.vertexCount, 6);
    EXPECT_EQ(model.meshCount, 2);
    // Belongs to the second and last material, the one closest to the appended bytes.
    EXPECT_EQ(model.materials[1].emissive[0], 1);
}

// Zero is a valid count for all four sections, so a file holding nothing is a success and not a
// refusal.
TEST(MilkshapeModelTest, AnEmptyFileLoadsAsAnEmptyModel)
{
    MilkshapeModel model;
    ASSERT_TRUE(Parse(model, Ms3dModel()));
    EXPECT_EQ(model.vertexCount + model.triangleCount + model.meshCount + model.materialCount, 0);
}

// The byte is kept as stored and not reduced to -1, so code that uses a mesh must test for a
// negative index instead of comparing with -1.
TEST(MilkshapeModelTest, NegativeMaterialBytesMeanNoMaterial)
{
    Ms3dModel file = TwoSquares();
    file.groups[0].materialIndex = -1;
    file.groups[1].materialIndex = -128;
    MilkshapeModel model;
    ASSERT_TRUE(Parse(model, file));
    EXPECT_EQ(model.meshes[0].materialIndex, -1);
    EXPECT_EQ(model.meshes[1].materialIndex, -128);
}

// Indices have to be read as unsigned 16-bit numbers: as a signed one, 65534 would become -2.
TEST(MilkshapeModelTest, ReadsTheWholeUnsignedIndexRange)
{
    // 65,535 of each: the largest count a file can hold, so index 65,534 is the highest.
    Ms3dModel file = GenerateMs3d(65535, 65535, 1);
    MilkshapeModel model;
    ASSERT_TRUE(Parse(model, file));
    ASSERT_EQ(model.vertexCount, 65535);
    ASSERT_EQ(model.triangleCount, 65535);
    ASSERT_EQ(model.meshes[0].triangleCount, 65535);
    EXPECT_EQ(model.meshes[0].triangleIndices[65534], 65534);
    // The last triangle's corners run over the end and start again at 0, so this one triangle
    // checks both ends of the vertex range.
    EXPECT_THAT(model.triangles[65534].vertexIndices, ElementsAre(65534, 0, 1));
    EXPECT_EQ(model.vertices[65534].location[0], file.vertices[65534].location[0]);
    EXPECT_EQ(model.vertices[65534].location[1], file.vertices[65534].location[1]);
}

// Only a stored name that begins with a dot and a backslash is resolved: those two characters give
// way to the model's directory and a backslash. Other names stay as they are, even "./wood.tga"
// and a lone dot. The directory ends at the last separator of either kind, so "a/b\\c/chair.ms3d"
// gives "a/b\\c".
TEST(MilkshapeModelTest, TexturePathsRelativeToTheModelUseItsDirectory)
{
    // Joined, this makes 300 + 1 + 125 = 426 characters.
    const std::string longDirectory(300, 'd');
    // With the two characters put in front, the stored name has 127 and still leaves one byte of
    // its 128-byte field for the NUL.
    const std::string longName(125, 'n');
    const std::string fullField(128, 'f');
    const struct
    {
        std::string model, stored, expected;
    } cases[] = {
        {"models/chair.ms3d", ".\\wood.tga", "models\\wood.tga"},
        {"models/chair.ms3d", "wood.tga", "wood.tga"},
        {"models/chair.ms3d", "./wood.tga", "./wood.tga"},
        {"models/chair.ms3d", "C:\\art\\wood.tga", "C:\\art\\wood.tga"},
        {"models/chair.ms3d", "", ""},
        {"models/chair.ms3d", ".", "."},
        {"art\\models\\chair.ms3d", ".\\skins\\wood.tga", "art\\models\\skins\\wood.tga"},
        {"a/b\\c/chair.ms3d", ".\\wood.tga", "a/b\\c\\wood.tga"},
        {"/chair.ms3d", ".\\wood.tga", "\\wood.tga"},
        // No directory: the model lies in the current one, and so does the texture.
        {"chair.ms3d", ".\\wood.tga", "wood.tga"},
        // Longer than any fixed path buffer.
        {longDirectory + "/chair.ms3d", ".\\" + longName, longDirectory + "\\" + longName},
        // A name that fills its field leaves no room for the NUL; it ends with the field.
        {"models/chair.ms3d", fullField, fullField},
    };
    for (const auto &c : cases)
    {
        Ms3dModel file;
        // One material and no geometry is enough, since a file without vertices or groups is
        // valid.
        file.materials.resize(1);
        file.materials[0].texture = c.stored;
        MilkshapeModel model;
        ASSERT_TRUE(Parse(model, file, c.model.c_str())) << c.stored;
        EXPECT_EQ(std::string(model.materials[0].textureFile), c.expected)
            << c.model << " + " << c.stored;
    }
}

// A texture that fails to load does not fail the model: loadModelData still returns true and that
// material keeps texture 0.
TEST(MilkshapeModelTest, LoadModelDataReadsTheFileAndLoadsItsTextures)
{
    // A 1 by 1 image with 24 bits, so a single pixel of three bytes follows the header.
    const std::string texture =
        WriteScratchFile("model-texture", TgaHeader(2, 1, 1, 24) + Bytes{1, 2, 3});
    // Only the path is made; no file is written there.
    const std::string missing = ScratchPath("missing.tga");
    Ms3dModel file = TwoSquares();
    file.materials[0].texture = texture;
    file.materials[1].texture = "";
    // The copy brings valid colours along; its texture is replaced on the next line.
    file.materials.push_back(file.materials[0]);
    file.materials[2].texture = missing;
    const std::string path = ScratchPath("textured.ms3d");
    ASSERT_TRUE(WriteMs3d(path, file));

    // Has to exist before the load, so that it catches the boxes shown during it.
    BoxCapture capture;
    GlRecorder::Reset();
    MilkshapeModel model;
    ASSERT_TRUE(model.loadModelData(path.c_str()));
    EXPECT_EQ(model.triangleCount, 4);
    EXPECT_NE(model.materials[0].textureId, 0u);
    EXPECT_EQ(model.materials[1].textureId, 0u) << "an empty path loads nothing";
    EXPECT_EQ(model.materials[2].textureId, 0u) << "a failed load leaves 0";
    // One name for three materials: neither the empty path nor the missing file uses one up.
    EXPECT_EQ(GlRecorder::CallsNamed("glGenTextures").size(), 1u);
    // The single missing file is reported in three boxes, in this order, and the empty path in
    // none.
    EXPECT_THAT(
        capture.Boxes(),
        ElementsAre(Box{"Could not open texture file", "ERROR"}, Box{missing, "ERROR"},
                    Box{"Could not load texture " + missing + ": cannot be opened", "ERROR"}));
    EXPECT_FALSE(model.listBuilt);
    std::remove(path.c_str());
    std::remove(texture.c_str());
}

// Models made on Windows name their textures ".\\skin.tga", joined to the model's directory with
// a backslash; the texture must still be found where the separator is a slash.
TEST(MilkshapeModelTest, TexturesBesideTheModelLoadWhateverTheSeparator)
{
    const std::filesystem::path directory = ScratchPath("beside");
    std::filesystem::create_directories(directory);
    const std::string texture = (directory / "skin.tga").string();
    std::FILE *out = std::fopen(texture.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The file is written in binary mode above, so no byte of the header or the pixel is
    // translated.
    const Bytes pixel = TgaHeader(2, 1, 1, 24) + Bytes{1, 2, 3};
    std::fwrite(pixel.data(), 1, pixel.size(), out);
    std::fclose(out);
    Ms3dModel file = TwoSquares();
    file.materials[0].texture = ".\\skin.tga";
    file.materials[1].texture = "";
    const std::string model = (directory / "crate.ms3d").string();
    ASSERT_TRUE(WriteMs3d(model, file));

    BoxCapture capture;
    GlRecorder::Reset();
    MilkshapeModel loaded;
    ASSERT_TRUE(loaded.loadModelData(model.c_str()));
    // The stored path keeps its backslash even where that is no separator, so the conversion has
    // to happen when the texture is opened, not in textureFile.
    EXPECT_EQ(std::string(loaded.materials[0].textureFile), directory.string() + "\\skin.tga");
    EXPECT_NE(loaded.materials[0].textureId, 0u);
    // Nor may a first attempt with the unconverted path be reported.
    EXPECT_THAT(capture.Boxes(), IsEmpty());
    std::filesystem::remove_all(directory);
}

// Refused here are a missing file, an old version, a directory and a null path. None may change
// the loaded model, show a box or reach GL.
TEST(MilkshapeModelTest, FilesThatCannotBeReadAreRefusedSilently)
{
    Ms3dModel old = TwoSquares();
    old.version = 2;
    const std::string oldPath = ScratchPath("old.ms3d");
    ASSERT_TRUE(WriteMs3d(oldPath, old));
    const std::string missing = ScratchPath("absent.ms3d");
    // On some systems a directory can be opened like a file and fails only when read, so this
    // reaches a different failure than the missing path.
    const std::string directory = ::testing::TempDir();
    const char *const refused[] = {missing.c_str(), oldPath.c_str(), directory.c_str(), nullptr};

    BoxCapture capture;
    MilkshapeModel model;
    // Starts from a loaded model, because a refusal that cleared its contents would go unnoticed
    // on an empty one.
    ASSERT_TRUE(Parse(model, TwoSquares()));
    const Held before = HeldBy(model);
    GlRecorder::Reset();
    for (const char *path : refused)
    {
        EXPECT_FALSE(model.loadModelData(path)) << (path ? path : "null");
        EXPECT_TRUE(HeldBy(model) == before);
    }
    EXPECT_THAT(capture.Boxes(), IsEmpty());
    EXPECT_THAT(GlRecorder::Calls(), IsEmpty());
    std::remove(oldPath.c_str());
}
