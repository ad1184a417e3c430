// The model's display list against the GL call recorder: what is recorded, when, and which
// names the destructor and the copies release.
#include "Ms3dFixtures.h"
#include "RecordedCalls.h"

#include <Engine/assets/MilkshapeModel.h>
#include <Engine/platform/GL.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// The calls a list must hold for one material, in the exact order in which they are compared:
// ambient, diffuse, specular, emission, shininess, for front faces only. Texture calls are not
// included, since they depend on the texture name.
std::vector<std::string> MaterialCalls(const Ms3dMaterial &m)
{
    return {Call("glMaterialfv",
                 {GL_FRONT, GL_AMBIENT, m.ambient[0], m.ambient[1], m.ambient[2], m.ambient[3]}),
            Call("glMaterialfv",
                 {GL_FRONT, GL_DIFFUSE, m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]}),
            Call("glMaterialfv", {GL_FRONT, GL_SPECULAR, m.specular[0], m.specular[1],
                                  m.specular[2], m.specular[3]}),
            Call("glMaterialfv", {GL_FRONT, GL_EMISSION, m.emissive[0], m.emissive[1],
                                  m.emissive[2], m.emissive[3]}),
            Call("glMaterialf", {GL_FRONT, GL_SHININESS, m.shininess})};
}

// Every call except the per-corner ones, to compare what a list does around its geometry.
std::vector<std::string> CallsAroundCorners()
{
    // glBegin and glEnd are kept, so each mesh still shows up as a pair even when it has no
    // triangles.
    std::vector<std::string> kept;
    for (const GlCall &call : GlRecorder::Calls())
        if (call.name != "glNormal3fv" && call.name != "glTexCoord2f" && call.name != "glVertex3fv")
            kept.push_back(call.ToString());
    return kept;
}

// The calls recorded since the log held mark calls. (Unlike a reset this keeps the recorder's
// list and texture names counting up.)
std::vector<std::string> CallsSince(size_t mark)
{
    // The mark must come from the same log with no reset since; after one it could lie beyond the
    // end. With mark 4 and a log of 5 calls, the result is the fifth alone.
    const std::vector<std::string> all = GlRecorder::CallStrings();
    return std::vector<std::string>(all.begin() + long(mark), all.end());
}

void Append(std::vector<std::string> &calls, const std::vector<std::string> &more)
{
    calls.insert(calls.end(), more.begin(), more.end());
}

// Makes the sixteen components distinct: Colours(0.5) has ambient from 0.5, diffuse from 0.6,
// specular from 0.7 and emission from 0.8, each rising by 0.01, and shininess 5. A colour passed
// under the wrong name is then visible in the log.
Ms3dMaterial Colours(float base)
{
    Ms3dMaterial material;
    for (int i = 0; i < 4; ++i)
    {
        material.ambient[i] = base + 0.01f * float(i);
        material.diffuse[i] = base + 0.1f + 0.01f * float(i);
        material.specular[i] = base + 0.2f + 0.01f * float(i);
        material.emissive[i] = base + 0.3f + 0.01f * float(i);
    }
    material.shininess = 10 * base;
    return material;
}
} // namespace

// Compares the complete call sequence of a first Render, corner by corner, then checks that a
// second Render adds nothing but glCallList.
TEST(ModelTest, FirstRenderRecordsTheListAndLaterOnesOnlyCallIt)
{
    Ms3dModel file;
    // Vertex i lies at (i, 10 + i, 20 + i), so a recorded glVertex3fv of 3, 13, 23 can only be
    // vertex 3.
    for (int i = 0; i < 4; ++i)
    {
        Ms3dVertex vertex;
        vertex.location[0] = float(i);
        vertex.location[1] = float(10 + i);
        vertex.location[2] = float(20 + i);
        file.vertices.push_back(vertex);
    }
    Ms3dTriangle first = FlatTriangle(0, 1, 2);
    Ms3dTriangle second = FlatTriangle(3, 2, 1);
    // Only the middle corner of the second triangle gets a different normal, (1, 0, 1) instead of
    // (0, 0, 1), which shows that normals are sent per corner and not per triangle.
    second.vertexNormals[1][0] = 1;
    for (int k = 0; k < 3; ++k)
    {
        // The stored t values 0, 0.25 and 0.5 appear in the calls as 1, 0.75 and 0.5, because the
        // loader flips t. The second triangle's stored 1 becomes 0.
        first.s[k] = 0.25f * float(k);
        first.t[k] = 0.25f * float(k);
        second.s[k] = 0.5f;
        second.t[k] = 1;
    }
    file.triangles = {first, second};
    // The group lists its triangles out of file order.
    file.groups = {{"only", {1, 0}, 0}};
    file.materials = {Colours(0.5f)};
    MilkshapeModel model;
    ASSERT_TRUE(Parse(model, file));
    // Set by hand because parsing loads no texture. The number only needs to be nonzero for the
    // list to bind it.
    model.materials[0].textureId = 7;

    // Restarts the recorder's names, so the first list generated is 1, as expected below.
    GlRecorder::Reset();
    EXPECT_TRUE(model.Render());
    std::vector<std::string> expected = {Call("glGenLists", {1}),
                                         Call("glNewList", {1, GL_COMPILE})};
    Append(expected, MaterialCalls(file.materials[0]));
    // The group lists triangle 1 before triangle 0, so the corners 3, 2, 1 come before 0, 1, 2.
    // The list is only compiled, which is why glCallList must follow glEndList for the first frame
    // to show anything.
    Append(expected, {Call("glBindTexture", {GL_TEXTURE_2D, 7}),
                      Call("glEnable", {GL_TEXTURE_2D}),
                      Call("glBegin", {GL_TRIANGLES}),
                      Call("glNormal3fv", {0, 0, 1}),
                      Call("glTexCoord2f", {0.5, 0}),
                      Call("glVertex3fv", {3, 13, 23}),
                      Call("glNormal3fv", {1, 0, 1}),
                      Call("glTexCoord2f", {0.5, 0}),
                      Call("glVertex3fv", {2, 12, 22}),
                      Call("glNormal3fv", {0, 0, 1}),
                      Call("glTexCoord2f", {0.5, 0}),
                      Call("glVertex3fv", {1, 11, 21}),
                      Call("glNormal3fv", {0, 0, 1}),
                      Call("glTexCoord2f", {0, 1}),
                      Call("glVertex3fv", {0, 10, 20}),
                      Call("glNormal3fv", {0, 0, 1}),
                      Call("glTexCoord2f", {0.25, 0.75}),
                      Call("glVertex3fv", {1, 11, 21}),
                      Call("glNormal3fv", {0, 0, 1}),
                      Call("glTexCoord2f", {0.5, 0.5}),
                      Call("glVertex3fv", {2, 12, 22}),
                      Call("glEnd"),
                      Call("glEndList"),
                      Call("glCallList", {1})});
    EXPECT_THAT(GlRecorder::CallStrings(), ElementsAreArray(expected));
    EXPECT_TRUE(model.listBuilt);

    GlRecorder::Reset();
    EXPECT_TRUE(model.Render());
    EXPECT_THAT(GlRecorder::CallStrings(), ElementsAre(Call("glCallList", {1})));
}

// A list carries texture state from one mesh to the next, so each mesh must switch texturing on or
// off for itself, whether it has a material or not.
TEST(ModelTest, MaterialCallsOnlyForMeshesWithAMaterial)
{
    Ms3dModel file = TwoSquares();
    file.materials = {Colours(0.1f), Colours(0.2f)};
    // Textured material, untextured material, then no material (every negative byte), and an
    // empty group that still gets its glBegin/glEnd pair.
    file.groups = {{"textured", {0}, 0},
                   {"plain", {1}, 1},
                   {"none", {2}, -1},
                   {"none either", {3}, -128},
                   {"empty", {}, 0}};
    MilkshapeModel model;
    ASSERT_TRUE(Parse(model, file));
    // Material 1 keeps texture 0 and so stands for the untextured case.
    model.materials[0].textureId = 3;

    GlRecorder::Reset();
    model.Render();
    std::vector<std::string> expected = {Call("glGenLists", {1}),
                                         Call("glNewList", {1, GL_COMPILE})};
    // What remains of a mesh's geometry once the corner calls are filtered out, the same for one
    // triangle as for none.
    const std::vector<std::string> triangles = {Call("glBegin", {GL_TRIANGLES}), Call("glEnd")};
    Append(expected, MaterialCalls(file.materials[0]));
    Append(expected,
           {Call("glBindTexture", {GL_TEXTURE_2D, 3}), Call("glEnable", {GL_TEXTURE_2D})});
    Append(expected, triangles);
    Append(expected, MaterialCalls(file.materials[1]));
    // Needed because the mesh before left texturing enabled; without it this one would show that
    // mesh's texture.
    Append(expected, {Call("glDisable", {GL_TEXTURE_2D})});
    Append(expected, triangles);
    // A mesh without material sets no colours at all, so it is drawn with those of the mesh before
    // it.
    for (int noMaterial = 0; noMaterial < 2; ++noMaterial)
    {
        Append(expected, {Call("glDisable", {GL_TEXTURE_2D})});
        Append(expected, triangles);
    }
    // Material 0 is sent again in full: the list does not remember which material it set earlier.
    Append(expected, MaterialCalls(file.materials[0]));
    Append(expected,
           {Call("glBindTexture", {GL_TEXTURE_2D, 3}), Call("glEnable", {GL_TEXTURE_2D})});
    Append(expected, triangles);
    Append(expected, {Call("glEndList"), Call("glCallList", {1})});
    EXPECT_THAT(CallsAroundCorners(), ElementsAreArray(expected));
    // Four triangles with three corners each; the empty group adds none.
    EXPECT_EQ(GlRecorder::CallsNamed("glVertex3fv").size(), 4u * 3u);
}

// Parsing does not mark an existing list as out of date. Whoever loads into a model that has
// already been rendered must call BuildList, or the old picture stays.
TEST(ModelTest, ALoadAfterTheFirstRenderShowsOnlyAfterBuildList)
{
    MilkshapeModel model;
    GlRecorder::Reset();
    // Rendering an empty model succeeds and builds an empty list, which then counts as built.
    EXPECT_TRUE(model.Render());
    EXPECT_THAT(GlRecorder::CallStrings(),
                ElementsAre(Call("glGenLists", {1}), Call("glNewList", {1, GL_COMPILE}),
                            Call("glEndList"), Call("glCallList", {1})));

    ASSERT_TRUE(Parse(model, TwoSquares()));
    size_t mark = GlRecorder::Calls().size();
    model.Render();
    // The model now holds four triangles, yet the old, empty list 1 is still what gets called.
    EXPECT_THAT(CallsSince(mark), ElementsAre(Call("glCallList", {1})));

    mark = GlRecorder::Calls().size();
    EXPECT_TRUE(model.BuildList());
    model.Render();
    const std::vector<std::string> calls = CallsSince(mark);
    EXPECT_EQ(calls.front(), Call("glGenLists", {1}));
    // The recorder was not reset in between, so the rebuilt list gets the next name, 2, and the
    // last call must use it.
    EXPECT_EQ(calls[1], Call("glNewList", {2, GL_COMPILE}));
    EXPECT_EQ(calls.back(), Call("glCallList", {2}));
    // Counts the whole log, so the twelve vertices also prove that the first list held none.
    EXPECT_EQ(GlRecorder::CallsNamed("glVertex3fv").size(), 4u * 3u);
}

TEST(ModelTest, DestroyingDeletesExactlyTheNonZeroTexturesAndItsList)
{
    Ms3dModel file = TwoSquares();
    // The two added materials belong to no group; their textures must be released all the same,
    // because the destructor goes by the materials.
    file.materials.resize(4);
    auto model = std::make_unique<MilkshapeModel>();
    ASSERT_TRUE(Parse(*model, file));
    // Zeros stand before and between the real names, so neither stopping at the first zero nor
    // passing it on to GL would go unnoticed.
    const unsigned int names[4] = {0, 5, 0, 9};
    for (int i = 0; i < 4; ++i)
        model->materials[i].textureId = names[i];
    GlRecorder::Reset();
    model->Render();

    const size_t mark = GlRecorder::Calls().size();
    model.reset();
    // The texture calls give a count and then a name, one call per texture in material order; the
    // list call gives the first name and then a count.
    EXPECT_THAT(CallsSince(mark),
                ElementsAre(Call("glDeleteTextures", {1, 5}), Call("glDeleteTextures", {1, 9}),
                            Call("glDeleteLists", {1, 1})));
}

// The three models are destroyed one at a time, and the log after each shows what that one alone
// still held. The texture and list 1 may go only with their last holder.
TEST(ModelTest, CopiesShareEverythingAndTheLastOneReleasesIt)
{
    auto original = std::make_unique<MilkshapeModel>();
    ASSERT_TRUE(Parse(*original, TwoSquares()));
    original->materials[1].textureId = 5;
    GlRecorder::Reset();
    original->Render(); // list 1

    auto copy = std::make_unique<MilkshapeModel>(*original);
    // Assignment is tested next to the copy constructor because it first has to let go of what its
    // target holds.
    auto assigned = std::make_unique<MilkshapeModel>();
    *assigned = *original;
    // Pointers are compared here, not contents: the copies must refer to the same arrays, down to
    // the text of the texture path.
    EXPECT_EQ(copy->meshes, original->meshes);
    EXPECT_EQ(assigned->materials, original->materials);
    EXPECT_EQ(assigned->materials[0].textureFile, original->materials[0].textureFile);
    EXPECT_EQ(assigned->displayList, original->displayList);

    size_t mark = GlRecorder::Calls().size();
    original.reset();
    EXPECT_THAT(CallsSince(mark), IsEmpty());

    // The arrays are still there to record from; the new list is the copy's alone.
    copy->BuildList(); // list 2
    mark = GlRecorder::Calls().size();
    // Rebuilding gave up this model's share of list 1, so it takes only list 2 with it. The
    // texture and list 1 are still held by the assigned model.
    copy.reset();
    EXPECT_THAT(CallsSince(mark), ElementsAre(Call("glDeleteLists", {2, 1})));

    mark = GlRecorder::Calls().size();
    // As the last holder it releases both, although the model that loaded the texture's material
    // and built the list is long gone.
    assigned.reset();
    EXPECT_THAT(CallsSince(mark),
                ElementsAre(Call("glDeleteTextures", {1, 5}), Call("glDeleteLists", {1, 1})));
}

// Assignment must release the target's own texture exactly once and leave alone what it is about
// to share.
TEST(ModelTest, AssigningOverAModelReleasesWhatOnlyItHeld)
{
    MilkshapeModel target;
    MilkshapeModel source;
    ASSERT_TRUE(Parse(target, TwoSquares()));
    ASSERT_TRUE(Parse(source, TwoSquares()));
    target.materials[0].textureId = 5;
    source.materials[0].textureId = 9;
    // A different object with the same data, so the second assignment below is not a
    // self-assignment but still changes nothing.
    MilkshapeModel sharer(source);

    GlRecorder::Reset();
    target = source;
    target = sharer; // already shared: nothing to release
    // One call for both assignments: texture 5 had no other holder, while 9 is still in use. No
    // list is deleted because none of the models was rendered.
    EXPECT_THAT(GlRecorder::CallStrings(), ElementsAre(Call("glDeleteTextures", {1, 5})));
    EXPECT_EQ(target.materials, source.materials);
}
