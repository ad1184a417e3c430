// The box against the GL call recorder: its corners and the exact calls of Render.
#include "RecordedCalls.h"

#include <Engine/platform/GL.h>
#include <Engine/scene/Box.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAreArray;

namespace
{
// The six faces by corner index, in drawing order: +y, -y, +z, -z, -x, +x.
const int Faces[6][4] = {{6, 5, 1, 2}, {3, 0, 4, 7}, {2, 1, 0, 3},
                         {7, 4, 5, 6}, {1, 5, 4, 0}, {6, 2, 3, 7}};

// The corner with these signs of the half extents (+1 or -1).
struct Signs
{
    // Factors for the half extents: x = -1 with a half width of 2 puts the corner at -2.
    float x, y, z;
};
// In the order of the box's own `Corners`, since the tests compare index by index. Corners 0 to 3
// lie at +z, and corner i + 4 is corner i moved to -z.
const Signs CornerSigns[8] = {{-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},
                              {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}};

// The whole call log of one render: 4 calls of set-up, 6 * 4 = 24 vertices and 3 calls to finish,
// 31 in all. The order counts, as the log is compared element by element.
std::vector<std::string> ExpectedRender(float hx, float hy, float hz, CEng_ColorRGB color)
{
    std::vector<std::string> calls = {
        Call("glDisable", {GL_TEXTURE_2D}), Call("glPushAttrib", {GL_CURRENT_BIT}),
        Call("glColor3f", {color.r, color.g, color.b}), Call("glBegin", {GL_QUADS})};
    for (const auto &face : Faces)
        for (int corner : face)
        {
            const Signs &s = CornerSigns[corner];
            calls.push_back(Call("glVertex3f", {s.x * hx, s.y * hy, s.z * hz}));
        }
    calls.push_back(Call("glEnd"));
    calls.push_back(Call("glEnable", {GL_TEXTURE_2D}));
    calls.push_back(Call("glPopAttrib"));
    return calls;
}
} // namespace

TEST(BoxTest, CornersComeFromTheHalfExtents)
{
    // The constructor takes full sizes, so 2, 4, 6 give half extents of 1, 2, 3. All three differ,
    // so an exchanged axis would show.
    const CEng_Box box(CEng_Point3D(7, 8, 9), CEng_ColorRGB{1, 0, 0}, 2, 4, 6);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(box.Corners[i].x, CornerSigns[i].x * 1) << "corner " << i;
        EXPECT_EQ(box.Corners[i].y, CornerSigns[i].y * 2) << "corner " << i;
        EXPECT_EQ(box.Corners[i].z, CornerSigns[i].z * 3) << "corner " << i;
    }
    EXPECT_EQ(box.Point.x, 7);
    EXPECT_EQ(box.Position.x, 0) << "the point does not place the box";
}

TEST(BoxTest, RenderSendsTheSixFacesInOrder)
{
    const CEng_ColorRGB color{0.25f, 0.5f, 0.75f};
    CEng_Box box(CEng_Point3D(0, 0, 0), color, 2, 4, 6);
    GlRecorder::Reset();
    EXPECT_TRUE(box.Render());
    EXPECT_THAT(GlRecorder::CallStrings(), ElementsAreArray(ExpectedRender(1, 2, 3, color)));
}

TEST(BoxTest, ThePointDoesNotMoveAnyVertex)
{
    // The two boxes differ in nothing but the point, so any difference between the logs would come
    // from it.
    CEng_Box near(CEng_Point3D(0, 0, 0), CEng_ColorRGB{1, 1, 1}, 1, 2, 3);
    CEng_Box far(CEng_Point3D(100, -50, 25), CEng_ColorRGB{1, 1, 1}, 1, 2, 3);
    GlRecorder::Reset();
    near.Render();
    const std::vector<std::string> nearCalls = GlRecorder::CallStrings();
    // Without this the second log would also contain the first box's calls.
    GlRecorder::Reset();
    far.Render();
    EXPECT_EQ(GlRecorder::CallStrings(), nearCalls);
}
