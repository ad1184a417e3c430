// make-font-tga: rasterises the 95 printable ASCII characters of a TrueType/OpenType font
// into the engine's glyph grid, 16 columns by 8 rows of equal cells, as a 32-bit TGA: white
// ink whose alpha is the glyph's coverage. Character c sits in column (c - 32) mod 16 and row
// (c - 32) div 16 counted from the top of the picture; the file stores the bottom row first,
// so the top row of the picture is what the font samples at t = 1, and glyphs come out upright.
#include "TgaWriter.h"
#include "ToolCommandLine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

constexpr int Columns = 16;
constexpr int Rows = 8;
constexpr int FirstCharacter = 32;
constexpr int LastCharacter = 126;
constexpr int MinCell = 4;
constexpr int MaxCellWidth = MaxTextureDimension / Columns;
constexpr int MaxCellHeight = MaxTextureDimension / Rows;
// Blank texels around each glyph, so that linear filtering never pulls in a neighbour's ink.
constexpr int Padding = 1;

const char DefaultFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

const char Usage[] =
    "Usage: make-font-tga [--font PATH] [--size W[xH]] [--rle] OUTPUT.tga\n"
    "Rasterises the printable ASCII characters of a font into a 16 x 8 grid of glyph\n"
    "cells, written as a 32-bit TGA image with the glyphs' coverage in alpha.\n"
    "\n"
    "  --font PATH   font file (default /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)\n"
    "  --size W[xH]  cell size in pixels, W 4 to 512, H 4 to 1024; H defaults to W\n"
    "                (default 16x32, a 256 x 256 image)\n"
    "  --rle         write a run-length encoded TGA (type 10) instead of an uncompressed one\n"
    "                (type 2)\n"
    "  --help        show this text\n";

struct Options
{
    std::string font = DefaultFont;
    int cellWidth = 16;
    int cellHeight = 32;
    bool runLength = false;
    std::string output;
};

const char Program[] = "make-font-tga";

int Failure(const std::string &message)
{
    std::fprintf(stderr, "make-font-tga: %s\n", message.c_str());
    return 1;
}

bool ParseNumber(const char *&text, int &value)
{
    char *end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || number < 0 || number > MaxTgaDimension)
        return false;
    value = int(number);
    text = end;
    return true;
}

bool ParseCellSize(const char *text, int &width, int &height)
{
    if (!ParseNumber(text, width))
        return false;
    height = width;
    if (*text == 'x' && !ParseNumber(++text, height))
        return false;
    return *text == '\0' && width >= MinCell && height >= MinCell && width <= MaxCellWidth &&
           height <= MaxCellHeight;
}

bool IsPowerOfTwo(int value)
{
    return (value & (value - 1)) == 0;
}

// How far the printable characters reach at the face's current size, in whole pixels.
struct Extent
{
    int ascent = 0;  // highest ink above the baseline
    int descent = 0; // lowest ink below the baseline (positive downwards)
    int width = 0;   // widest advance or bitmap
};

bool Measure(FT_Face face, Extent &extent)
{
    extent = Extent{};
    for (int c = FirstCharacter; c <= LastCharacter; ++c)
    {
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0)
            return false;
        const FT_GlyphSlot glyph = face->glyph;
        const int rows = int(glyph->bitmap.rows);
        if (rows > 0)
        {
            // Colour and sub-pixel bitmaps have no single coverage value per pixel.
            if (glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY &&
                glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
                return false;
            extent.ascent = std::max(extent.ascent, glyph->bitmap_top);
            extent.descent = std::max(extent.descent, rows - glyph->bitmap_top);
        }
        const int advance = int((glyph->advance.x + 63) / 64);
        extent.width = std::max({extent.width, advance, int(glyph->bitmap.width)});
    }
    return true;
}

// Picks the largest pixel size at which every printable character fits inside the padded cell.
bool FitToCell(FT_Face face, int innerWidth, int innerHeight, Extent &extent)
{
    int low = 1;
    int high = innerHeight * 2;
    int best = 0;
    while (low <= high)
    {
        const int pixels = (low + high) / 2;
        Extent trial;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) != 0 || !Measure(face, trial))
            return false;
        if (trial.width <= innerWidth && trial.ascent + trial.descent <= innerHeight)
        {
            best = pixels;
            extent = trial;
            low = pixels + 1;
        }
        else
            high = pixels - 1;
    }
    return best > 0 && FT_Set_Pixel_Sizes(face, 0, FT_UInt(best)) == 0;
}

int Coverage(const FT_Bitmap &bitmap, int x, int y)
{
    const unsigned char *row = bitmap.buffer + y * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    return row[x] * 255 / std::max(1, bitmap.num_grays - 1);
}

// Centres the glyph's advance in the cell and puts every baseline at the same height, with the
// whole ink extent centred vertically; a glyph wider than its advance is kept inside its cell.
void DrawGlyph(RgbaImage &image, const FT_GlyphSlot glyph, int cellX, int cellY, int cellWidth,
               int cellHeight, const Extent &extent)
{
    const FT_Bitmap &bitmap = glyph->bitmap;
    const int width = int(bitmap.width);
    const int advance = int((glyph->advance.x + 63) / 64);
    const int innerWidth = cellWidth - 2 * Padding;
    const int left = std::clamp((innerWidth - advance) / 2 + glyph->bitmap_left, 0,
                                std::max(0, innerWidth - width));
    const int baseline =
        (cellHeight - 2 * Padding - extent.ascent - extent.descent) / 2 + extent.ascent;
    const int top = baseline - glyph->bitmap_top;
    for (int y = 0; y < int(bitmap.rows); ++y)
        for (int x = 0; x < width; ++x)
        {
            image.At(cellX + Padding + left + x, cellY + Padding + top + y)[3] =
                std::uint8_t(Coverage(bitmap, x, y));
        }
}

bool ParseOptions(int argc, char **argv, Options &options, int &exitCode)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::fputs(Usage, stdout);
            exitCode = 0;
            return false;
        }
        if (arg == "--rle")
            options.runLength = true;
        else if (arg == "--font" && i + 1 < argc)
            options.font = argv[++i];
        else if (arg == "--size")
        {
            if (i + 1 == argc || !ParseCellSize(argv[++i], options.cellWidth, options.cellHeight))
            {
                exitCode = UsageError(Program, "--size needs W or WxH, each from 4 up to " +
                                                   std::to_string(MaxCellWidth) + " (W) and " +
                                                   std::to_string(MaxCellHeight) + " (H)");
                return false;
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            exitCode = UsageError(Program, arg == "--font" ? "--font needs a path"
                                                           : "unknown option " + arg);
            return false;
        }
        else if (!options.output.empty())
        {
            exitCode = UsageError(Program, "only one output file can be given");
            return false;
        }
        else
            options.output = arg;
    }
    if (options.output.empty())
    {
        exitCode = UsageError(Program, "no output file given");
        return false;
    }
    return true;
}

int Rasterise(FT_Library library, const Options &options)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, options.font.c_str(), 0, &face) != 0)
        return Failure("cannot load font " + options.font);
    const std::string cells =
        std::to_string(options.cellWidth) + "x" + std::to_string(options.cellHeight);
    Extent extent;
    if (!FitToCell(face, options.cellWidth - 2 * Padding, options.cellHeight - 2 * Padding, extent))
    {
        FT_Done_Face(face);
        return Failure("the glyphs of " + options.font + " cannot be rendered to fit " + cells +
                       "-pixel cells");
    }
    // White everywhere, so that filtering between ink and background blends alpha only and
    // never darkens the glyphs' edges.
    RgbaImage image(options.cellWidth * Columns, options.cellHeight * Rows);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.At(x, y)[0] = image.At(x, y)[1] = image.At(x, y)[2] = 255;
    bool rendered = true;
    for (int c = FirstCharacter; rendered && c <= LastCharacter; ++c)
    {
        const int glyph = c - FirstCharacter;
        rendered = FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) == 0;
        if (rendered)
            DrawGlyph(image, face->glyph, (glyph % Columns) * options.cellWidth,
                      (glyph / Columns) * options.cellHeight, options.cellWidth, options.cellHeight,
                      extent);
    }
    FT_Done_Face(face);
    if (!rendered)
        return Failure("cannot render the glyphs of " + options.font + " at " + cells + " pixels");

    std::string error;
    if (!WriteTga(options.output, image, options.runLength, error))
        return Failure(error);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode))
        return exitCode;
    if (!IsPowerOfTwo(options.cellWidth * Columns) || !IsPowerOfTwo(options.cellHeight * Rows))
        std::fprintf(stderr,
                     "make-font-tga: warning: a %dx%d image is not a power of two in "
                     "both directions; OpenGL 1.1 cannot use it as a texture\n",
                     options.cellWidth * Columns, options.cellHeight * Rows);

    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return Failure("cannot start FreeType");
    const int result = Rasterise(library, options);
    FT_Done_FreeType(library);
    return result;
}
