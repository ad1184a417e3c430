// make-font-tga: the glyph grid comes out as a 32-bit TGA of 16 x 8 cells, each printable
// character upright in its own cell with blank texels around it, for every size and encoding.
#include "TgaImage.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

namespace
{

struct FontCase
{
    const char *name;
    std::vector<std::string> args;
    int cellWidth;
    int cellHeight;
    int imageType;
};

// Test listings show the case by its name.
void PrintTo(const FontCase &c, std::ostream *os)
{
    *os << c.name;
}

struct Cell
{
    int x0, y0, x1, y1;
};

// Rows counted from the top of the picture, which the font samples at t = 1.
Cell CellOf(char c, int width, int height)
{
    const int glyph = c - 32;
    const int x = glyph % 16 * width;
    const int y = glyph / 16 * height;
    return {x, y, x + width, y + height};
}

long Ink(const TgaImage &image, const Cell &cell)
{
    return image.AlphaSum(cell.x0, cell.y0, cell.x1, cell.y1);
}

class MakeFontTgaTest : public ScratchTest, public ::testing::WithParamInterface<FontCase>
{
protected:
    TgaImage Make(std::vector<std::string> args, const std::string &name)
    {
        args.push_back((scratch / name).string());
        const ToolResult result = RunTool(MAKE_FONT_TGA, args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadTga(scratch / name);
    }
};

TEST_P(MakeFontTgaTest, PutsEachGlyphUprightInsideItsCell)
{
    const FontCase &param = GetParam();
    const int w = param.cellWidth;
    const int h = param.cellHeight;
    const TgaImage image = Make(param.args, "font.tga");
    EXPECT_EQ(image.imageType, param.imageType);
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_EQ(image.descriptor, 0x08) << "8 alpha bits, first stored row at the bottom";
    ASSERT_EQ(image.width, 16 * w);
    ASSERT_EQ(image.height, 8 * h);

    for (char c : {'A', 'W', '#', 'g', '|', '~', '_', '^'})
        EXPECT_GT(Ink(image, CellOf(c, w, h)), 0) << "no ink for '" << c << "'";
    EXPECT_EQ(Ink(image, CellOf(' ', w, h)), 0);
    EXPECT_EQ(image.AlphaSum(0, 6 * h, image.width, image.height), 0) << "rows 6 and 7";

    // Upright: an underscore lies low in its cell, a caret high.
    const Cell underscore = CellOf('_', w, h);
    EXPECT_EQ(image.AlphaSum(underscore.x0, underscore.y0, underscore.x1, underscore.y0 + h / 2),
              0);
    const Cell caret = CellOf('^', w, h);
    EXPECT_EQ(image.AlphaSum(caret.x0, caret.y0 + h / 2, caret.x1, caret.y1), 0);

    // White throughout: filtering at a glyph's edge then fades alpha without darkening.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        ASSERT_EQ(image.rgba[i] & image.rgba[i + 1] & image.rgba[i + 2], 255) << "pixel " << i / 4;

    // Linear filtering at a cell's edge must not pick up the neighbour's ink.
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 16; ++column)
        {
            const int x0 = column * w, y0 = row * h, x1 = x0 + w, y1 = y0 + h;
            const long border =
                image.AlphaSum(x0, y0, x1, y0 + 1) + image.AlphaSum(x0, y1 - 1, x1, y1) +
                image.AlphaSum(x0, y0, x0 + 1, y1) + image.AlphaSum(x1 - 1, y0, x1, y1);
            EXPECT_EQ(border, 0) << "ink on the border of cell " << column << ", " << row;
        }
}

const FontCase FontCases[] = {
    {"Default", {}, 16, 32, 2},
    {"RunLength", {"--rle"}, 16, 32, 10},
    {"SmallSquareCells", {"--size", "8"}, 8, 8, 2},
    {"LargeCells", {"--size", "32x64", "--rle"}, 32, 64, 10},
    {"ProportionalFont",
     {"--font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "--size", "16x16"},
     16,
     16,
     2},
};

INSTANTIATE_TEST_SUITE_P(Fonts, MakeFontTgaTest, ::testing::ValuesIn(FontCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MakeFontTgaTest, RunLengthEncodingKeepsEveryPixel)
{
    const TgaImage plain = Make({}, "plain.tga");
    const TgaImage packed = Make({"--rle"}, "packed.tga");
    EXPECT_EQ(plain.rgba, packed.rgba);
    EXPECT_LT(ReadBytes(scratch / "packed.tga").size(), ReadBytes(scratch / "plain.tga").size());
}

} // namespace
