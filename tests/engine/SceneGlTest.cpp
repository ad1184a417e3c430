// Frames and boxes on a real offscreen context: where a box shows up, and which way a
// frame's AngularVelocity turns what it holds.
#include <OffscreenContext.h>

#include <Engine/platform/GL.h>
#include <Engine/scene/Box.h>
#include <Engine/scene/Frame.h>

#include <CaseLabel.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr int Side = 64;
constexpr float HalfPi = 1.5707964f;
const CEng_ColorRGB Magenta{1, 0, 1};

bool IsMagenta(RGBA p)
{
    return p.r == 255 && p.g == 0 && p.b == 255;
}

bool IsBlack(RGBA p)
{
    return p.r == 0 && p.g == 0 && p.b == 0;
}

// Clip coordinates -1..1 to the pixel whose centre lies just inside.
int PixelOf(float clip)
{
    return int((clip + 1) / 2 * Side);
}

class SceneGlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(context.IsCurrent()); }

    // A frame holding one magenta box, drawn once with identity matrices.
    void DrawFrame(CEng_Frame &frame, float sizeX, float sizeY, float sizeZ)
    {
        frame.AddObject(new CEng_Box(CEng_Point3D(0, 0, 0), Magenta, sizeX, sizeY, sizeZ));
        EXPECT_TRUE(frame.Render());
    }

    OffscreenContext context{Side, Side};
};
} // namespace

TEST_F(SceneGlTest, BoxShowsItsColourExactlyWhereItsFramePutsIt)
{
    CEng_Frame frame;
    frame.Position.Set(0.5f, 0.25f, 0.5f);
    DrawFrame(frame, 0.5f, 0.5f, 0.5f);

    // Clip x 0.25..0.75 and y 0..0.5.
    const int left = PixelOf(0.25f), right = PixelOf(0.75f);
    const int bottom = PixelOf(0), top = PixelOf(0.5f);
    int wrong = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
        {
            const bool inside = x >= left && x < right && y >= bottom && y < top;
            const RGBA p = context.Pixel(x, y);
            if (inside ? !IsMagenta(p) : !IsBlack(p))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    GLboolean texturing = GL_FALSE;
    glGetBooleanv(GL_TEXTURE_2D, &texturing);
    EXPECT_TRUE(texturing) << "the box leaves texturing on";
}

namespace
{
struct Sample
{
    float x, y; // clip coordinates
    bool covered;
};

struct TurnCase
{
    const char *label;
    float sizeX, sizeY;
    float vx, vy, vz; // AngularVelocity
    std::vector<Sample> samples;
};

class FrameTurnGlTest : public SceneGlTest, public ::testing::WithParamInterface<TurnCase>
{
};

} // namespace

// A thin bar along one axis, turned by one step of AngularVelocity: a turn about the bar's
// own axis leaves it in place, a turn about the other in-plane axis points it at the viewer,
// and a turn about Z tilts it counter-clockwise for a positive angle.
TEST_P(FrameTurnGlTest, AngularVelocityTurnsAboutTheDocumentedAxis)
{
    const TurnCase &turn = GetParam();
    CEng_Frame frame;
    frame.AngularVelocity.Set(turn.vx, turn.vy, turn.vz);
    DrawFrame(frame, turn.sizeX, turn.sizeY, 0.2f);
    EXPECT_TRUE(IsMagenta(context.Pixel(Side / 2, Side / 2)));
    for (const Sample &s : turn.samples)
        EXPECT_EQ(IsMagenta(context.Pixel(PixelOf(s.x), PixelOf(s.y))), s.covered)
            << "at clip (" << s.x << ", " << s.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Axes, FrameTurnGlTest,
    ::testing::Values(
        TurnCase{"YComponentTurnsAboutX",
                 0.2f,
                 1.2f,
                 0,
                 HalfPi,
                 0,
                 {{0, 0.4f, false}, {0.4f, 0, false}}},
        TurnCase{
            "XComponentTurnsAboutY", 0.2f, 1.2f, HalfPi, 0, 0, {{0, 0.4f, true}, {0.4f, 0, false}}},
        TurnCase{"XComponentPointsAnXBarAtTheViewer",
                 1.2f,
                 0.2f,
                 HalfPi,
                 0,
                 0,
                 {{0.4f, 0, false}, {0, 0.4f, false}}},
        TurnCase{
            "YComponentKeepsAnXBar", 1.2f, 0.2f, 0, HalfPi, 0, {{0.4f, 0, true}, {0, 0.4f, false}}},
        TurnCase{"PositiveZTurnsCounterClockwise",
                 1.2f,
                 0.2f,
                 0,
                 0,
                 HalfPi / 2,
                 {{0.3f, 0.3f, true}, {0.3f, -0.3f, false}}},
        TurnCase{"NegativeZTurnsClockwise",
                 1.2f,
                 0.2f,
                 0,
                 0,
                 -HalfPi / 2,
                 {{0.3f, 0.3f, false}, {0.3f, -0.3f, true}}}),
    ByLabel());
