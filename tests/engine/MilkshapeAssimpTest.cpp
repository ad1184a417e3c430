// An independent reader as the referee: assimp must find in every valid fixture the same
// groups, triangles and vertex positions as our loader. (assimp keeps no shared vertex list:
// it gives each triangle corner its own vertex, so vertices are compared by position.)
#include "Ms3dFixtures.h"

#include <Engine/assets/MilkshapeModel.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace
{
using Position = std::array<float, 3>;

Position At(const float *location)
{
    return {location[0], location[1], location[2]};
}

void ExpectAssimpAgrees(const Ms3dModel &file, const std::string &name)
{
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = EncodeMs3d(file);
    MilkshapeModel ours;
    ASSERT_TRUE(ours.parseModelData(bytes.data(), bytes.size(), "fixture.ms3d"));
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "ms3d");
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();

    ASSERT_EQ(int(scene->mNumMeshes), ours.meshCount);
    std::set<Position> theirPositions;
    for (int m = 0; m < ours.meshCount; ++m)
    {
        const aiMesh &theirs = *scene->mMeshes[m];
        const Model::Mesh &mesh = ours.meshes[m];
        ASSERT_EQ(int(theirs.mNumFaces), mesh.triangleCount) << "group " << m;
        EXPECT_EQ(int(theirs.mNumVertices), 3 * mesh.triangleCount) << "group " << m;
        for (int f = 0; f < mesh.triangleCount; ++f)
        {
            const aiFace &face = theirs.mFaces[f];
            ASSERT_EQ(face.mNumIndices, 3u);
            const Model::Triangle &triangle = ours.triangles[mesh.triangleIndices[f]];
            for (int k = 0; k < 3; ++k)
            {
                const aiVector3D &p = theirs.mVertices[face.mIndices[k]];
                const Position position{p.x, p.y, p.z};
                theirPositions.insert(position);
                EXPECT_EQ(position, At(ours.vertices[triangle.vertexIndices[k]].location))
                    << "group " << m << " triangle " << f << " corner " << k;
            }
        }
    }
    // Every fixture uses each of its vertices, all at distinct positions.
    std::set<Position> ourPositions;
    for (int i = 0; i < ours.vertexCount; ++i)
        ourPositions.insert(At(ours.vertices[i].location));
    EXPECT_EQ(int(ourPositions.size()), ours.vertexCount);
    EXPECT_EQ(theirPositions, ourPositions);
}
} // namespace

// assimp refuses files without groups and versions other than 4, so those are not among these.
TEST(MilkshapeAssimpTest, AssimpReadsEveryValidFixtureAlike)
{
    Ms3dModel noMaterial = TwoSquares();
    noMaterial.groups[1].materialIndex = -1;
    Ms3dModel reordered = TwoSquares();
    reordered.groups[0].triangleIndices = {3, 0};
    reordered.groups[1].triangleIndices = {1, 2};
    ExpectAssimpAgrees(TwoSquares(), "two squares");
    ExpectAssimpAgrees(noMaterial, "a group without material");
    ExpectAssimpAgrees(reordered, "groups listing triangles out of order");
    ExpectAssimpAgrees(GenerateMs3d(100, 150, 3), "generated, 3 groups");
    // The largest that assimp reads: it takes indices as signed 16-bit numbers.
    ExpectAssimpAgrees(GenerateMs3d(32767, 32767, 8), "generated, 32767 of each");
}
