// The MS3D skeleton reader and posing: what a rigged file holds read back, the files and
// sections it refuses or reads only in part, clamped and looped times, how vertices follow
// their bones, and what Render sends for a static and for an animated model.
#include "Ms3dFixtures.h"
#include "RecordedCalls.h"

#include <Engine/assets/AnimatedMilkshapeModel.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Encodes the description to MS3D bytes and gives them to the parser under a made-up path. The
// byte vector dies when this returns, so whatever a test reads from the model afterwards has to be
// held by the model itself.
bool ParseAnimated(AnimatedMilkshapeModel &model, const Ms3dModel &file)
{
    const std::vector<std::uint8_t> bytes = EncodeMs3d(file);
    return model.parseModelData(bytes.data(), bytes.size(), "models/tube.ms3d");
}

// The tube with every optional section, and comments of every kind.
Ms3dModel RiggedTube()
{
    Ms3dModel file = GenerateTube(Ms3dTube{});
    file.groupComments = {{0, "the tube"}};
    file.materialComments = {{0, "brass"}};
    // Tip before base on purpose of the index: each comment carries the joint it belongs to, so
    // the order in the list need not be the order of the joints.
    file.jointComments = {{2, "tip"}, {0, "base"}};
    file.modelComment = {"made for tests"};
    file.jointExtras = true;
    file.modelExtras = true;
    return file;
}

// The length the encoding has once `drop` has removed something from the file. The file comes in
// by value, so the caller's copy stays complete. When what is dropped is everything from some
// section to the end, the length is also the offset at which that section starts in the full
// encoding; the tests use it to cut and patch bytes at known places.
size_t SizeWithout(Ms3dModel file, const std::function<void(Ms3dModel &)> &drop)
{
    drop(file);
    return EncodeMs3d(file).size();
}

// Flattens the locations to x, y, z per vertex, so an index in a failure message splits by three:
// index 7 is component 1 (y) of vertex 2.
std::vector<float> Locations(const std::vector<Model::Vertex> &vertices)
{
    std::vector<float> all;
    for (const Model::Vertex &vertex : vertices)
        all.insert(all.end(), vertex.location, vertex.location + 3);
    return all;
}

// Compares element by element. The size check comes first because the loop indexes both vectors by
// the length of `a`. A failed ASSERT leaves only this helper; the calling test goes on. A
// tolerance of 0 demands equal values.
void ExpectNear(const std::vector<float> &a, const std::vector<float> &b, float tolerance,
                const std::string &what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tolerance) << what << " at " << i;
}

// Poses the model and returns a copy of the locations, so two poses of one model can be held side
// by side. The model stays in the pose asked for last.
std::vector<float> PosedAt(AnimatedMilkshapeModel &model, float seconds, bool loop)
{
    model.setPoseTime(seconds, loop);
    return Locations(model.posedVertices);
}
} // namespace

TEST(AnimatedMilkshapeModelTest, ReadsTheSkeletonAndEverySectionBack)
{
    const Ms3dModel file = RiggedTube();
    AnimatedMilkshapeModel model;
    ASSERT_TRUE(ParseAnimated(model, file));
    ASSERT_TRUE(model.isAnimated());
    EXPECT_EQ(model.skeleton.frameRate, 24);
    EXPECT_EQ(model.skeleton.totalFrames, 48);
    // 48 frames at 24 a second last 2 seconds.
    EXPECT_FLOAT_EQ(model.skeleton.duration(), 2);
    ASSERT_EQ(model.skeleton.joints.size(), file.joints.size());
    for (size_t j = 0; j < file.joints.size(); ++j)
    {
        const Skeleton::Joint &joint = model.skeleton.joints[j];
        const Ms3dJoint &stored = file.joints[j];
        EXPECT_EQ(joint.name, stored.name);
        // The tube's joints form a chain in which each hangs from the one before: joint 2 has
        // parent 1, and joint 0 gets -1, the mark of a root.
        EXPECT_EQ(joint.parent, int(j) - 1);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(joint.rotation[i], stored.rotation[i]);
            EXPECT_EQ(joint.position[i], stored.position[i]);
        }
        ASSERT_EQ(joint.rotationKeys.size(), stored.rotationKeys.size());
        ASSERT_EQ(joint.positionKeys.size(), stored.positionKeys.size());
        for (size_t k = 0; k < stored.rotationKeys.size(); ++k)
        {
            EXPECT_EQ(joint.rotationKeys[k].time, stored.rotationKeys[k].time);
            EXPECT_EQ(joint.rotationKeys[k].value[2], stored.rotationKeys[k].value[2]);
        }
    }
    const AnimatedMilkshapeModel::SectionsRead &read = model.sectionsRead;
    EXPECT_TRUE(read.animation && read.comments && read.jointExtras && read.modelExtras);
    // One group comment, one material comment, two joint comments and the model comment make five.
    EXPECT_EQ(read.commentCount, 5);
    EXPECT_EQ(read.vertexExtraVersion, 2);
    // Nothing left over means the reader consumed each section at its exact length; a wrong size
    // in one of them would leave bytes behind or end the reading early.
    EXPECT_EQ(read.bytesNotRead, 0u);

    // A vertex high in the first segment shares its weight with the next joint; one low in
    // it follows its own bone alone.
    ASSERT_EQ(model.influences.size(), file.vertices.size());
    for (size_t i = 0; i < file.vertices.size(); ++i)
    {
        const Ms3dVertex &vertex = file.vertices[i];
        const BoneInfluences &influence = model.influences[i];
        // A negative extra bone means there is none, so the vertex is expected to have its own
        // bone as its single influence.
        if (vertex.extraBoneIds[0] < 0)
        {
            ASSERT_EQ(influence.count, 1) << i;
            EXPECT_EQ(influence.joints[0], vertex.boneId);
            continue;
        }
        ASSERT_EQ(influence.count, 2) << i;
        EXPECT_EQ(influence.joints[0], vertex.boneId);
        EXPECT_EQ(influence.joints[1], vertex.extraBoneIds[0]);
        // The file stores percentages and the model fractions. The first stored weight belongs to
        // the vertex's own bone, not to the first extra one.
        EXPECT_FLOAT_EQ(influence.weights[0], vertex.weights[0] / 100.0f);
        // With two bones the second share is expected as the remainder, so the two add up to 1: a
        // stored 75 would give 0.75 and 0.25.
        EXPECT_FLOAT_EQ(influence.weights[1], 1 - vertex.weights[0] / 100.0f);
    }
}

// How each extra bone and weight combination blends: the own bone and three extra ones, the
// last taking what is left of 100 percent, absent bones dropping out.
TEST(AnimatedMilkshapeModelTest, BlendsTheBonesAVertexNames)
{
    struct Case
    {
        const char *name;
        std::int8_t boneId;
        std::int8_t extra[3];
        // Percentages for the own bone and the first two extra ones. The third extra bone has no
        // stored weight and gets 100 minus these three.
        std::uint8_t weights[3];
        std::vector<int> joints;
        std::vector<float> expected;
    };
    // Shares are worked out first, then bones that are absent, out of range or without weight drop
    // out, and the rest are scaled to add up to 1. Four bones with 40, 30 and 20 leave 10 for the
    // last, and joint 1, named twice, stays as two entries. 60 and 60 become 0.5 each. With 50, 25
    // and 25 where the middle bone is absent, 75 remain, so the shares are 50/75 and 25/75. If no
    // usable bone has weight, the own bone takes all of it.
    const Case cases[] = {
        {"own bone only", 1, {-1, -1, -1}, {0, 0, 0}, {1}, {1}},
        {"two bones", 0, {2, -1, -1}, {30, 70, 0}, {0, 2}, {0.3f, 0.7f}},
        {"four bones", 0, {1, 2, 1}, {40, 30, 20}, {0, 1, 2, 1}, {0.4f, 0.3f, 0.2f, 0.1f}},
        {"weights over 100 leave the last none", 0, {1, 2, -1}, {60, 60, 0}, {0, 1}, {0.5f, 0.5f}},
        {"an absent bone's share goes to the rest",
         0,
         {-1, 2, -1},
         {50, 25, 25},
         {0, 2},
         {2 / 3.0f, 1 / 3.0f}},
        {"an own bone past the joints", 9, {1, -1, -1}, {50, 50, 0}, {1}, {1}},
        {"no bone at all", -1, {-1, -1, -1}, {0, 0, 0}, {}, {}},
        {"weights of nothing follow the own bone", 2, {1, -1, -1}, {0, 0, 100}, {2}, {1}},
    };
    for (const Case &c : cases)
    {
        Ms3dModel file = GenerateTube(Ms3dTube{});
        // The tube's extras read back as sub-version 2 in the test above; setting 1 here covers
        // that sub-version too.
        file.vertexExtraVersion = 1;
        Ms3dVertex &vertex = file.vertices[0];
        vertex.boneId = c.boneId;
        std::copy(c.extra, c.extra + 3, vertex.extraBoneIds);
        std::copy(c.weights, c.weights + 3, vertex.weights);
        AnimatedMilkshapeModel model;
        ASSERT_TRUE(ParseAnimated(model, file)) << c.name;
        // Influences are indexed like the file's vertices, so entry 0 belongs to the vertex
        // changed above.
        const BoneInfluences &influence = model.influences[0];
        // Fatal, because the loop indexes the expected lists by this count. For a vertex without
        // bones the count is 0 and the loop checks nothing more.
        ASSERT_EQ(influence.count, int(c.joints.size())) << c.name;
        for (int b = 0; b < influence.count; ++b)
        {
            EXPECT_EQ(influence.joints[b], c.joints[size_t(b)]) << c.name;
            EXPECT_NEAR(influence.weights[b], c.expected[size_t(b)], 1e-6) << c.name;
        }
    }
}

TEST(AnimatedMilkshapeModelTest, PosesFromTheKeyframesClampedOrLooped)
{
    AnimatedMilkshapeModel model;
    ASSERT_TRUE(ParseAnimated(model, GenerateTube(Ms3dTube{})));
    // Copied out of the model before any further posing, so the reference for the comparisons
    // below cannot change with the model.
    const std::vector<float> rest =
        Locations(std::vector<Model::Vertex>(model.vertices, model.vertices + model.vertexCount));
    // Every key at time 0 is the rest pose.
    ExpectNear(Locations(model.posedVertices), rest, 1e-5f, "as loaded");
    ExpectNear(PosedAt(model, 0, false), rest, 1e-5f, "at 0");
    const std::vector<float> bent = PosedAt(model, 1, false);
    // The last number is the z of the last vertex. Without a clear movement here, the comparisons
    // below would also pass for a model that never bends.
    EXPECT_GT(std::fabs(bent.back() - rest.back()), 0.5f) << "the tip moves";

    // The animation lasts 2 seconds, so 2.5 wraps to 2.5 - 2 = 0.5.
    ExpectNear(PosedAt(model, 2.5f, true), PosedAt(model, 0.5f, false), 1e-5f, "looped");
    // Negative times wrap upwards and are not mirrored: -1.5 + 2 = 0.5, where a plain remainder
    // would stay at -1.5.
    ExpectNear(PosedAt(model, -1.5f, true), PosedAt(model, 0.5f, false), 1e-5f, "looped back");
    // The model keeps the time after wrapping, not the one passed in.
    EXPECT_FLOAT_EQ(model.poseTime, 0.5f);
    // Past the end the time is clamped to 2, so both calls pose at the very same time and the
    // tolerance can be 0.
    ExpectNear(PosedAt(model, 7, false), PosedAt(model, 2, false), 0, "held at the end");
    ExpectNear(PosedAt(model, -3, false), rest, 1e-5f, "held at the start");
    // Frames turn into seconds through the frame rate: 12 / 24 = 0.5.
    model.setPoseFrame(12, false);
    ExpectNear(Locations(model.posedVertices), PosedAt(model, 0.5f, false), 0, "frame 12");

    // Normals turn with the tube and stay unit length.
    model.setPoseTime(1, false);
    // Normals belong to triangle corners, not to vertices, so the posed ones are found in
    // `posedTriangles`, apart from the posed locations.
    const float *normal = model.posedTriangles.back().vertexNormals[0];
    EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1,
                1e-5);
    EXPECT_GT(std::fabs(normal[1]), 0.3f) << "the tip's normals lean with the bend";
}

// Where a file may stop: inside the animation section it is refused, as any other section
// cut short is; inside the optional sections after it, it loads with what came before.
TEST(AnimatedMilkshapeModelTest, TruncatedFilesLoadUpToTheOptionalSections)
{
    const Ms3dModel file = RiggedTube();
    const std::vector<std::uint8_t> whole = EncodeMs3d(file);
    // Where the geometry ends and the animation section begins.
    const size_t geometry = SizeWithout(file, [](Ms3dModel &m) { m.animationSection = false; });
    // Where the animation section ends. Everything that may follow it is dropped, so from this
    // length on a cut falls in the optional part.
    const size_t animation = SizeWithout(file,
                                         [](Ms3dModel &m)
                                         {
                                             m.commentsSection = m.jointExtras = m.modelExtras =
                                                 false;
                                             m.vertexExtraVersion = 0;
                                             m.groupComments.clear(), m.materialComments.clear(),
                                                 m.jointComments.clear();
                                             m.modelComment.clear();
                                         });
    // Tries each length, one byte at a time, with both ends included: the first is a file with no
    // animation section at all, the last the complete file.
    for (size_t size = geometry; size <= whole.size(); ++size)
    {
        AnimatedMilkshapeModel model;
        // The buffer stays whole and only the size passed shrinks, so the reader has to go by that
        // size.
        const bool loaded = model.parseModelData(whole.data(), size, "tube.ms3d");
        // Ending exactly after the geometry gives a valid static model. From one byte more up to
        // one byte short of the animation's end the section is begun but incomplete, and the file
        // is refused.
        const bool expected = size == geometry || size >= animation;
        ASSERT_EQ(loaded, expected) << "cut at " << size;
        if (!loaded)
        {
            EXPECT_EQ(model.vertices, nullptr);
            continue;
        }
        EXPECT_EQ(model.isAnimated(), size >= animation) << size;
        // Only bytes after the animation may stay unread. A cut 5 bytes past it allows at most 5;
        // for the static file the minimum is `size` itself, so the bound is 0.
        EXPECT_LE(model.sectionsRead.bytesNotRead, size - std::min(size, animation)) << size;
        if (size < whole.size())
        {
            // The model extras come last in the file, so any cut at all leaves them incomplete.
            EXPECT_FALSE(model.sectionsRead.modelExtras) << size;
        }
    }
}

// Files refused whole: counts beyond the bytes left, parents that do not resolve, cycles.
// A refused file leaves a loaded model as it was.
TEST(AnimatedMilkshapeModelTest, RefusesBadSkeletons)
{
    const Ms3dModel tube = GenerateTube(Ms3dTube{});
    const size_t geometry = SizeWithout(tube, [](Ms3dModel &m) { m.animationSection = false; });
    struct Case
    {
        const char *name;
        std::function<void(Ms3dModel &)> change;
    };
    // The joints are a chain, joint2 under joint1 under joint0. Hanging joint0 from joint2 closes
    // it to a ring, in which every parent name resolves and yet no joint is a root.
    const Case cases[] = {
        {"unknown parent", [](Ms3dModel &m) { m.joints[1].parentName = "nobody"; }},
        {"own parent", [](Ms3dModel &m) { m.joints[0].parentName = "joint0"; }},
        {"cycle", [](Ms3dModel &m) { m.joints[0].parentName = "joint2"; }},
    };
    AnimatedMilkshapeModel loaded;
    ASSERT_TRUE(ParseAnimated(loaded, tube));
    // Kept as a pointer and not as a copy: after a refusal the loaded model must still hold this
    // array, not a new one.
    const Model::Vertex *vertices = loaded.vertices;
    // Gives the same bytes to an empty model, which must stay empty, and to the loaded one, which
    // must keep its mesh and three joints. `loaded` serves all the cases in turn, so each refusal
    // starts from what the earlier ones left.
    const auto refused = [&](const std::vector<std::uint8_t> &bytes, const std::string &why)
    {
        AnimatedMilkshapeModel empty;
        EXPECT_FALSE(empty.parseModelData(bytes.data(), bytes.size(), "m.ms3d")) << why;
        EXPECT_EQ(empty.vertices, nullptr) << why;
        EXPECT_FALSE(loaded.parseModelData(bytes.data(), bytes.size(), "m.ms3d")) << why;
        EXPECT_EQ(loaded.vertices, vertices) << why;
        EXPECT_EQ(loaded.skeleton.joints.size(), 3u) << why;
    };
    for (const Case &c : cases)
    {
        // A fresh copy per case, so that the changes do not add up.
        Ms3dModel file = tube;
        c.change(file);
        refused(EncodeMs3d(file), c.name);
    }
    // Counts patched to more than the file holds: the joint count, the first joint's rotation
    // key count.
    const size_t jointCountAt = geometry + 12, rotationKeysAt = geometry + 14 + 89;
    for (size_t at : {jointCountAt, rotationKeysAt})
    {
        std::vector<std::uint8_t> bytes = EncodeMs3d(tube);
        // Both bytes of the 16-bit count become 0xFF, which makes it 65535.
        bytes[at] = bytes[at + 1] = 0xFF;
        refused(bytes, "count at " + std::to_string(at));
    }
}

// Counts in the optional sections that the bytes cannot hold end the reading there.
TEST(AnimatedMilkshapeModelTest, StopsAtOptionalSectionsThatCannotBeRead)
{
    const Ms3dModel file = RiggedTube();
    // The length without any optional section, which is where the comments start.
    const size_t commentsAt = SizeWithout(file,
                                          [](Ms3dModel &m)
                                          {
                                              m.commentsSection = m.jointExtras = m.modelExtras =
                                                  false;
                                              m.vertexExtraVersion = 0;
                                          });
    // The comments stay in this time, so the length is where the vertex extras start, with their
    // sub-version.
    const size_t vertexExtrasAt = SizeWithout(file,
                                              [](Ms3dModel &m)
                                              {
                                                  m.jointExtras = m.modelExtras = false;
                                                  m.vertexExtraVersion = 0;
                                                  m.commentsSection = true;
                                              });
    struct Case
    {
        const char *name;
        size_t at;
        std::uint8_t value;
        bool comments;
    };
    // Each case overwrites one byte of a little-endian number. A four-byte sub-version precedes
    // the group comment count: its low byte at +4 turns 1 into 127, and its high byte at +7 sets
    // the sign. The first comment's index follows at +8 and its text length at +12, whose high
    // byte makes 8 into more than two billion.
    const Case cases[] = {
        {"group comments too many", commentsAt + 4, 0x7F, false},
        {"group comments negative", commentsAt + 7, 0x80, false},
        {"comment text too long", commentsAt + 12 + 3, 0x7F, false},
        {"vertex extras of an unknown sub-version", vertexExtrasAt, 9, true},
    };
    for (const Case &c : cases)
    {
        std::vector<std::uint8_t> bytes = EncodeMs3d(file);
        bytes[c.at] = c.value;
        AnimatedMilkshapeModel model;
        ASSERT_TRUE(model.parseModelData(bytes.data(), bytes.size(), "m.ms3d")) << c.name;
        EXPECT_TRUE(model.isAnimated()) << c.name;
        // The comments come before the vertex extras, so they still count as read when only the
        // extras are bad.
        EXPECT_EQ(model.sectionsRead.comments, c.comments) << c.name;
        // Reading ends at the first bad section, so after bad comments the intact vertex extras
        // are not reached either.
        EXPECT_EQ(model.sectionsRead.vertexExtraVersion, 0) << c.name;
        EXPECT_GT(model.sectionsRead.bytesNotRead, 0u) << c.name;
        // Without the extras every vertex follows its own bone alone.
        for (const BoneInfluences &influence : model.influences)
            ASSERT_EQ(influence.count, 1) << c.name;
    }
}

TEST(AnimatedMilkshapeModelTest, AStaticModelKeepsItsDisplayListAnAnimatedOneDrawsItsPose)
{
    GlRecorder::Reset();
    AnimatedMilkshapeModel still;
    ASSERT_TRUE(ParseAnimated(still, TwoSquares()));
    EXPECT_FALSE(still.isAnimated());
    still.setPoseTime(1, true); // nothing to pose
    still.Render();
    still.Render();
    // Both renders share one compiled list.
    EXPECT_EQ(GlRecorder::CallsNamed("glNewList").size(), 1u);
    EXPECT_EQ(GlRecorder::CallsNamed("glCallList").size(), 2u);

    // Clears the static model's calls, which would otherwise spoil the checks for empty lists
    // below.
    GlRecorder::Reset();
    Ms3dTube small;
    small.rings = 2;
    small.sides = 3;
    AnimatedMilkshapeModel moving;
    ASSERT_TRUE(ParseAnimated(moving, GenerateTube(small)));
    moving.setPoseTime(1, false);
    moving.Render();
    EXPECT_TRUE(GlRecorder::CallsNamed("glNewList").empty());
    EXPECT_TRUE(GlRecorder::CallsNamed("glCallList").empty());
    const std::vector<GlCall> sent = GlRecorder::CallsNamed("glVertex3fv");
    // Each triangle sends its three corners, shared vertices included. The check is fatal because
    // the loop indexes `sent` up to this count.
    ASSERT_EQ(sent.size(), size_t(3 * moving.triangleCount));
    for (int t = 0; t < moving.triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
        {
            // Posing moves vertices but does not change which ones a triangle uses, so the indices
            // come from `triangles` and the locations from `posedVertices`. Corner k of triangle t
            // is call 3 * t + k: call 7 is corner 1 of triangle 2.
            const float *posed =
                moving.posedVertices[size_t(moving.triangles[t].vertexIndices[k])].location;
            EXPECT_THAT(sent[size_t(3 * t + k)].args,
                        ::testing::ElementsAre(posed[0], posed[1], posed[2]));
        }
}
