// The headless demo's pictures, checked where each element must be: the boxes' colours at
// their centres, the house's two tile colours, the tube's bend, the particles' light (added,
// never taken away) around the fountain, and the overlay text on its lines. Pictures are rendered
// by the real program at a fixed step, so every run draws the same ones.
#include "Layout.h"
#include "Picture.h"

#include <ChildProcess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace DemoLayout;

namespace
{

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Frames = 45;

// A rectangle of pixels, rows counted from the top, clipped to the picture.
struct Region
{
    int left, top, right, bottom; // right and bottom excluded
};

// Runs the headless demo with these options (--headless and --out added).
Picture Render(const std::string &name, const std::string &options)
{
    // Test programs run side by side: each writes pictures of its own.
    const std::string out =
        testing::TempDir() + "demo-" + name + "-" + std::to_string(getpid()) + ".png";
    if (RunProgram(Words(std::string(ENGINE_DEMO) + " --headless --out " + out + " " + options))
            .exitCode != 0)
        return {};
    Picture picture = LoadPicture(out);
    std::remove(out.c_str());
    return picture;
}

// Where a scene point lands: the camera at the origin looks down -z, and a place's z is its
// distance in front of it.
struct Point
{
    int x, y;
};
Point Project(float x, float y, float distance)
{
    const float top = distance * std::tan(FieldOfViewDegrees * 3.14159265f / 360);
    const float right = top * Width / Height;
    return {int(std::lround((x / right + 1) / 2 * Width)),
            int(std::lround((1 - y / top) / 2 * Height))};
}

Place Add(const Place &a, const Place &b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The scene rectangle from (x0, y0) to (x1, y1) around a place, at its distance.
Region Around(const Place &p, float x0, float y0, float x1, float y1)
{
    const Point a = Project(p.x + x0, p.y + y1, p.z), b = Project(p.x + x1, p.y + y0, p.z);
    return {a.x, a.y, b.x, b.y};
}

// A rectangle of the overlay's 800 x 600 text units (origin at the lower left).
Region TextBox(int x, int y, int characters)
{
    return {x * Width / TextUnitsWide, Height - (y + GlyphHeight) * Height / TextUnitsHigh,
            (x + characters * GlyphWidth) * Width / TextUnitsWide,
            Height - y * Height / TextUnitsHigh};
}

int Count(const Picture &picture, const Region &region, const std::function<bool(Pixel)> &test)
{
    int count = 0;
    for (int y = std::max(region.top, 0); y < std::min(region.bottom, picture.height); ++y)
        for (int x = std::max(region.left, 0); x < std::min(region.right, picture.width); ++x)
            count += test(picture.At(x, y));
    return count;
}

int Area(const Region &r)
{
    return (r.right - r.left) * (r.bottom - r.top);
}

bool Near(Pixel p, const Color &c, int tolerance)
{
    return std::abs(p.r - int(std::lround(c.r * 255))) <= tolerance &&
           std::abs(p.g - int(std::lround(c.g * 255))) <= tolerance &&
           std::abs(p.b - int(std::lround(c.b * 255))) <= tolerance;
}

// The same colour under any amount of light: the shares of red, green and blue.
bool SameHue(Pixel p, const Color &c, float tolerance)
{
    const float sum = float(p.Sum()), reference = c.r + c.g + c.b;
    return sum > 60 && std::fabs(p.r / sum - c.r / reference) <= tolerance &&
           std::fabs(p.g / sum - c.g / reference) <= tolerance &&
           std::fabs(p.b / sum - c.b / reference) <= tolerance;
}

bool IsInk(Pixel p)
{
    return SameHue(p, TextColor, 0.08f) && p.Sum() > 300;
}

// Each picture is rendered once per test program, when a test first asks for it.
class DemoPicture : public testing::Test
{
protected:
    static const Picture &Scene() { return Rendered("scene", ""); }
    static const Picture &NoParticles() { return Rendered("no-particles", "--no-particles"); }
    static const Picture &SlowerClock() { return Rendered("slower", "--fixed-step 1/25"); }

private:
    static const Picture &Rendered(const std::string &name, const std::string &options)
    {
        static std::map<std::string, Picture> pictures;
        auto found = pictures.find(name);
        if (found != pictures.end())
            return found->second;
        Picture picture =
            Render(name, "--size " + std::to_string(Width) + "x" + std::to_string(Height) +
                             " --frames " + std::to_string(Frames) + " " + options);
        // A black stand-in lets the checks fail one by one instead of reading past the end.
        if (picture.width != Width || picture.height != Height)
        {
            ADD_FAILURE() << "the demo drew no " << name << " picture";
            picture = {Width, Height, std::vector<unsigned char>(std::size_t(Width) * Height * 3)};
        }
        return pictures.emplace(name, std::move(picture)).first->second;
    }
};

TEST_F(DemoPicture, EachBoxShowsItsColourAroundItsCentre)
{
    for (const BoxPlace &box : Boxes)
    {
        const Place centre = Add(BoxRow, box.offset);
        const Point c = Project(centre.x, centre.y, centre.z);
        // A box turning about its centre always covers it; an edge line may cross it.
        const Region around = {c.x - 4, c.y - 4, c.x + 5, c.y + 5};
        const int matching = Count(Scene(), around, [&](Pixel p) { return Near(p, box.color, 8); });
        EXPECT_GT(matching, Area(around) * 6 / 10) << "box at x " << centre.x;
    }
}

TEST_F(DemoPicture, HouseWallsShowBothTileColours)
{
    // The walls, from the floor to the eaves, seen from any of the house's keys.
    const Region walls = Around(House, -0.8f, -0.7f, 0.8f, 1.2f);
    for (const Color &tile : TileColors)
    {
        const int matching =
            Count(Scene(), walls, [&](Pixel p) { return SameHue(p, tile, 0.06f); });
        EXPECT_GT(matching, Area(walls) / 8)
            << "tile colour " << tile.r << ", " << tile.g << ", " << tile.b;
    }
}

// At 1.5 s the tube is half way back from its deepest bend (at 1 s), at 1.8 s nearly upright:
// the earlier picture has more of it out to the left of its root.
TEST_F(DemoPicture, TheTubeStandsOnItsRootAndBendsBack)
{
    const auto isTube = [](Pixel p) { return SameHue(p, TubeColor, 0.06f); };
    const Region root = Around(Tube, -0.3f, 0.0f, 0.9f, 0.5f);
    EXPECT_GT(Count(Scene(), root, isTube), Area(root) / 4);
    const Region left = Around(Tube, -2.5f, 0.0f, -0.5f, 3.2f);
    const int bent = Count(Scene(), left, isTube),
              nearlyUpright = Count(SlowerClock(), left, isTube);
    EXPECT_GT(bent, nearlyUpright + Area(left) / 50) << bent << " against " << nearlyUpright;
}

TEST_F(DemoPicture, ParticlesOnlyAddLightAroundTheFountain)
{
    const Region fountain = Around(Fountain, -2.5f, -0.6f, 2.5f, 4.2f);
    const Picture &scene = Scene(), &noParticles = NoParticles();
    int brightened = 0, darkened = 0, astray = 0, notBlue = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            const Pixel with = scene.At(x, y), without = noParticles.At(x, y);
            // Additive blending: not one channel of one pixel gets darker.
            darkened += with.r < without.r - 1 || with.g < without.g - 1 || with.b < without.b - 1;
            if (with.Sum() - without.Sum() < 60)
                continue;
            ++brightened;
            astray += x < fountain.left || x >= fountain.right || y < fountain.top ||
                      y >= fountain.bottom;
            // The sprites are blue-white: blue at least as strong as red.
            notBlue += with.b < with.r - 2;
        }
    EXPECT_EQ(darkened, 0);
    EXPECT_EQ(astray, 0) << "pixels lit far from the fountain";
    EXPECT_EQ(notBlue, 0);
    EXPECT_GT(brightened, 1000);
}

TEST_F(DemoPicture, TextInkLiesOnTheOverlayLines)
{
    const Region rate = TextBox(RateTextX, RateTextY, 8), help = TextBox(HelpTextX, HelpTextY, 28);
    const Region paused = TextBox(PausedTextX, PausedTextY, 6);
    EXPECT_GT(Count(Scene(), rate, IsInk), Area(rate) / 20);
    EXPECT_GT(Count(Scene(), help, IsInk), Area(help) / 20);
    EXPECT_EQ(Count(Scene(), paused, IsInk), 0) << "the demo is not paused";

    // The rate line follows the clock ("30.0 fps" against "25.0 fps"); the help line stays.
    const auto differs = [](const Picture &a, const Picture &b, const Region &r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += a.At(x, y).Sum() != b.At(x, y).Sum();
        return n;
    };
    EXPECT_GT(differs(Scene(), SlowerClock(), rate), 20);
    EXPECT_EQ(differs(Scene(), SlowerClock(), help), 0);
}

// The README's screenshot is what the demo draws today, rendered with the command the README
// gives. Software rendering may round differently on another processor, so close is enough.
TEST(DemoScreenshot, ReadmePictureIsWhatTheDemoDraws)
{
    const Picture readme = LoadPicture(README_SCREENSHOT);
    const Picture now = Render("readme", "--frames 100 --size 320x240");
    ASSERT_EQ(readme.width, 320);
    ASSERT_EQ(readme.height, 240);
    const int differing = DifferingPixels(now, readme, 16);
    ASSERT_GE(differing, 0) << "the demo drew no 320 x 240 picture";
    EXPECT_LT(differing, now.width * now.height / 100)
        << "regenerate docs/demo.png with the command in README.md";
}

} // namespace
