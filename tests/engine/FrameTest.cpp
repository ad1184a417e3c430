// Frames and the object base against the GL call recorder: the calls of Apply and Render,
// list order, motion steps and the initial orientation.
#include "RecordedCalls.h"

#include <Engine/platform/GL.h>
#include <Engine/scene/Box.h>
#include <Engine/scene/Frame.h>
#include <Engine/scene/ParticleSystem.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// Builds small scenes from objects, boxes and frames, steps or draws them, and checks the outcome
// in two places: the GL calls left in the recorder and the public fields of the frames. The
// recorder is shared by the whole program, so the fixture empties it before each test. Drawing
// tests compare recorded calls as text, with a box recognised by its colour. Motion tests read
// positions before and after steps, or take the turn back out of the glRotatef angles that Apply
// issues.
constexpr float DegreesPerRadian = 57.29578f;

CEng_Box *NewBox(float r, float g, float b)
{
    // Position and size are the same for every box, so colour is what tells one from another in
    // the recorded calls.
    return new CEng_Box(CEng_Point3D(0, 0, 0), CEng_ColorRGB{r, g, b}, 1, 1, 1);
}

// The colours of the boxes drawn, in drawing order.
std::vector<std::string> ColorsDrawn()
{
    std::vector<std::string> colors;
    // Other calls are skipped, so the result gives draw order without depending on how a box is
    // drawn.
    for (const GlCall &call : GlRecorder::CallsNamed("glColor3f"))
        colors.push_back(call.ToString());
    return colors;
}

class FrameTest : public ::testing::Test
{
protected:
    // Calls recorded by an earlier test would otherwise be counted in this one.
    void SetUp() override { GlRecorder::Reset(); }
};
} // namespace

TEST_F(FrameTest, ApplyTranslatesWithZNegatedThenRotatesAboutXYZ)
{
    CEng_Object object;
    object.Position.Set(1, 2, 3);
    // A new orientation does not start with w = 1, so the test sets it explicitly before Apply.
    object.Orientation.Reset();
    EXPECT_TRUE(object.Apply());
    // The match is exact: all three rotations are issued even at angle 0, and Apply itself pushes
    // no matrix.
    EXPECT_THAT(RecordedCalls(),
                ElementsAre(Call("glTranslatef", {1, 2, -3}), Call("glRotatef", {0, 1, 0, 0}),
                            Call("glRotatef", {0, 0, 1, 0}), Call("glRotatef", {0, 0, 0, 1})));
}

TEST_F(FrameTest, RenderBracketsItsObjectsInItsTransform)
{
    CEng_Frame frame;
    frame.Position.Set(4, 5, 6);
    frame.AddObject(NewBox(1, 0, 0));
    EXPECT_TRUE(frame.Render());

    std::vector<std::string> calls = RecordedCalls();
    // Guards the range of five calls and calls[5] below, which would read past the end of a
    // shorter list.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 5),
                ElementsAre(Call("glPushMatrix"), Call("glTranslatef", {4, 5, -6}),
                            Call("glRotatef", {0, 1, 0, 0}), Call("glRotatef", {0, 0, 1, 0}),
                            Call("glRotatef", {0, 0, 0, 1})));
    EXPECT_EQ(calls[5], Call("glDisable", {GL_TEXTURE_2D})) << "the box draws next";
    EXPECT_EQ(calls.back(), Call("glPopMatrix"));
    // One push, found first, and one pop, found last, mean that all the drawing lies between them.
    EXPECT_EQ(GlRecorder::CallsNamed("glPushMatrix").size(), 1u);
    EXPECT_EQ(GlRecorder::CallsNamed("glPopMatrix").size(), 1u);
}

TEST_F(FrameTest, ObjectsAreDrawnInInsertionOrderAndNullIsRefused)
{
    CEng_Frame frame;
    CEng_Box *first = NewBox(1, 0, 0);
    CEng_Box *second = NewBox(0, 1, 0);
    CEng_Box *third = NewBox(0, 0, 1);
    EXPECT_TRUE(frame.AddObject(first));
    // Null is offered in the middle of the sequence, so the links checked below also show that a
    // refusal leaves the list intact.
    EXPECT_FALSE(frame.AddObject(nullptr));
    EXPECT_TRUE(frame.AddObject(second));
    EXPECT_TRUE(frame.AddObject(third));

    // The frame holds only the head; the order lives in the next link of each object.
    EXPECT_EQ(frame.Objects, first);
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(second->GetNext(), third);
    EXPECT_EQ(third->GetNext(), nullptr);
    // The casts give the braced list a single element type, without which the loop does not
    // compile.
    for (CEng_Object *object :
         {static_cast<CEng_Object *>(first), static_cast<CEng_Object *>(second),
          static_cast<CEng_Object *>(third)})
        EXPECT_EQ(object->GetParentFrame(), &frame);

    frame.Render();
    EXPECT_THAT(ColorsDrawn(),
                ElementsAre(Call("glColor3f", {1, 0, 0}), Call("glColor3f", {0, 1, 0}),
                            Call("glColor3f", {0, 0, 1})));
}

TEST_F(FrameTest, FrameWithoutObjectsNeitherMovesNorDraws)
{
    CEng_Frame parent, child;
    // The child is empty too, so there is nothing to draw at either level.
    parent.AddFrame(&child);
    parent.Velocity.Set(1, 1, 1);
    parent.AngularVelocity.Set(0.5f, 0.5f, 0.5f);
    // A fresh w is cos(0.5), which Apply would normalise to 1; finding it unchanged shows that the
    // orientation was not touched at all.
    const CEng_Quaternion before = parent.Orientation;

    EXPECT_FALSE(parent.Render());
    EXPECT_TRUE(GlRecorder::Calls().empty());
    // With a velocity of 1, a single step would have moved x to 1.
    EXPECT_EQ(parent.Position.x, 0);
    EXPECT_EQ(parent.PrevPosition.x, 0);
    EXPECT_EQ(parent.Orientation.w, before.w);
    EXPECT_EQ(parent.Orientation.x, before.x);
}

TEST_F(FrameTest, ChildFramesKeepInsertionOrder)
{
    CEng_Frame parent, first, second, third;
    EXPECT_FALSE(parent.AddFrame(nullptr));
    EXPECT_TRUE(parent.AddFrame(&first));
    EXPECT_TRUE(parent.AddFrame(&second));
    EXPECT_TRUE(parent.AddFrame(&third));
    // Child frames are chained like objects: the parent keeps the first, and each frame links to
    // its next sibling.
    EXPECT_EQ(parent.Children, &first);
    EXPECT_EQ(first.GetNext(), &second);
    EXPECT_EQ(second.GetNext(), &third);
    EXPECT_EQ(third.GetNext(), nullptr);
    EXPECT_EQ(third.GetParent(), &parent);
}

TEST_F(FrameTest, EachRenderStepsVelocityOnce)
{
    CEng_Frame frame;
    frame.Velocity.Set(1, 0, 0);
    frame.AddObject(NewBox(1, 1, 1));
    for (int i = 0; i < 3; ++i)
        frame.Render();
    // x goes 0, 1, 2, 3 over the three renders, and PrevPosition keeps the value from before the
    // last step. Small whole numbers are exact in float, so no tolerance is needed.
    EXPECT_EQ(frame.Position.x, 3);
    EXPECT_EQ(frame.PrevPosition.x, 2);
}

namespace
{
// AngularVelocity's x turns about Y and its y about X; Apply then shows the accumulated turn as
// one rotation about that axis.
struct TurnCase
{
    // Radians per Update: 0.25 over two steps gives 0.5 radians, about 28.65 degrees.
    float vx, vy, vz;
    float aboutX, aboutY, aboutZ; // expected glRotatef angles after two steps, in degrees
};

class FrameTurnTest : public FrameTest, public ::testing::WithParamInterface<TurnCase>
{
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TurnCase
// to name the case in failure messages.
void PrintTo(const TurnCase &turn, std::ostream *out)
{
    *out << "AngularVelocity (" << turn.vx << ", " << turn.vy << ", " << turn.vz << ")";
}
} // namespace

TEST_P(FrameTurnTest, AngularVelocityTurnsAboutTheDocumentedAxis)
{
    const TurnCase turn = GetParam();
    CEng_Frame frame;
    frame.AngularVelocity.Set(turn.vx, turn.vy, turn.vz);
    // Two steps, so that a turn which replaced the previous one instead of adding to it would show
    // up as half the angle.
    frame.Update();
    frame.Update();
    // Leaves only the calls of Apply to be read below.
    GlRecorder::Reset();
    frame.Apply();
    const std::vector<GlCall> rotations = GlRecorder::CallsNamed("glRotatef");
    ASSERT_EQ(rotations.size(), 3u);
    // args[0] is the angle; the rotations come in the order X, Y, Z.
    EXPECT_NEAR(rotations[0].args[0], turn.aboutX, 1e-3);
    EXPECT_NEAR(rotations[1].args[0], turn.aboutY, 1e-3);
    EXPECT_NEAR(rotations[2].args[0], turn.aboutZ, 1e-3);
}

// Each case turns about one axis only, so the other two angles must stay 0. The last case also
// checks that a negative velocity keeps its sign.
INSTANTIATE_TEST_SUITE_P(Axes, FrameTurnTest,
                         ::testing::Values(TurnCase{0, 0.25f, 0, 0.5f * DegreesPerRadian, 0, 0},
                                           TurnCase{0.25f, 0, 0, 0, 0.5f * DegreesPerRadian, 0},
                                           TurnCase{0, 0, -0.25f, 0, 0, -0.5f * DegreesPerRadian}));

TEST_F(FrameTest, FreshOrientationIsNormalisedByTheFirstApply)
{
    CEng_Object object;
    CEng_Frame frame;
    for (CEng_Quaternion *orientation : {&object.Orientation, &frame.Orientation})
    {
        // About 0.8776 with a zero vector part: no turn, but not unit length.
        EXPECT_FLOAT_EQ(orientation->w, std::cos(0.5f));
        EXPECT_EQ(orientation->x, 0);
        EXPECT_EQ(orientation->y, 0);
        EXPECT_EQ(orientation->z, 0);
    }
    object.Apply();
    frame.Apply();
    // Apply writes the normalised value back into Orientation: 0.8776 divided by its own length is
    // 1.
    EXPECT_FLOAT_EQ(object.Orientation.w, 1);
    EXPECT_FLOAT_EQ(frame.Orientation.w, 1);
}

TEST_F(FrameTest, GetSizeIsTheObjectRecordForEveryClass)
{
    CEng_Object object;
    CEng_Box box(CEng_Point3D(0, 0, 0), CEng_ColorRGB{1, 1, 1}, 1, 1, 1);
    CEng_Particle_System system;
    // The result does not reflect the derived class, so it cannot serve as the size of a box or a
    // particle system.
    for (CEng_Object *drawable :
         {&object, static_cast<CEng_Object *>(&box), static_cast<CEng_Object *>(&system)})
        EXPECT_EQ(drawable->GetSize(), int(sizeof(CEng_Object)));
}
