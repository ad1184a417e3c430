// make-sprite-tga: a round sprite, brightest in the middle, fading outwards, nothing in the
// corners, in intensity and alpha alike.
#include "TgaImage.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Runs the sprite tool once per parameter row, decodes the file it wrote and checks the picture by
// its properties, not against a stored image. A row pairs command-line arguments with the size and
// TGA image type they must produce. The output path is appended after the row's own arguments and
// lies in the test's scratch folder, so rows do not share files.
struct SpriteCase
{
    const char *name;
    std::vector<std::string> args;
    int size;
    int imageType;
};

// Test listings show the case by its name.
void PrintTo(const SpriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class MakeSpriteTgaTest : public ScratchTest, public ::testing::WithParamInterface<SpriteCase>
{
};

TEST_P(MakeSpriteTgaTest, FadesFromTheCentreToNothingAtTheCorners)
{
    const SpriteCase &param = GetParam();
    std::vector<std::string> args = param.args;
    args.push_back((scratch / "sprite.tga").string());
    const ToolResult result = RunTool(MAKE_SPRITE_TGA, args);
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const TgaImage image = ReadTga(scratch / "sprite.tga");
    EXPECT_EQ(image.imageType, param.imageType);
    EXPECT_EQ(image.bitsPerPixel, 32);
    // The size checks have to stop the test, because the loops below index pixels by the expected
    // size and At does no bounds check.
    ASSERT_EQ(image.width, param.size);
    ASSERT_EQ(image.height, param.size);

    const int n = param.size;
    // An odd size has a true middle pixel: 33 gives 16. An even size has four, and 64 gives 32,
    // the lower right one, which must still be at least as bright as the rest.
    const int mid = n / 2;
    const std::uint8_t *centre = image.At(mid, mid);
    EXPECT_GE(centre[3], 240);
    for (int channel = 0; channel < 4; ++channel)
    {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                ASSERT_LE(image.At(x, y)[channel], centre[channel]) << x << ", " << y;
        for (const auto &[x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
            EXPECT_EQ(image.At(x, y)[channel], 0) << "corner " << x << ", " << y;
        // Never brighter further out, along the row through the centre.
        for (int x = mid; x + 1 < n; ++x)
            EXPECT_GE(image.At(x, mid)[channel], image.At(x + 1, mid)[channel]) << x;
    }
    EXPECT_EQ(centre[0], centre[3]) << "intensity and alpha fall off together";
}

const SpriteCase SpriteCases[] = {
    {"Default", {}, 64, 2},
    {"OddSize", {"--size", "33"}, 33, 2},
    {"RunLength", {"--size", "16", "--rle"}, 16, 10},
};

INSTANTIATE_TEST_SUITE_P(Sprites, MakeSpriteTgaTest, ::testing::ValuesIn(SpriteCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
