// make-sprite-tga: writes the soft round sprite that particles are drawn with: white light
// that fades from full at the centre to nothing at the rim, in both intensity and alpha, so
// the sprite glows alike under additive (GL_SRC_ALPHA, GL_ONE) and ordinary alpha blending.
#include "TgaWriter.h"
#include "ToolCommandLine.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

constexpr int DefaultSize = 64;

const char Usage[] = "Usage: make-sprite-tga [--size N] [--rle] OUTPUT.tga\n"
                     "Writes a soft round particle sprite as a 32-bit TGA image.\n"
                     "\n"
                     "  --size N   width and height in pixels, 1 to 8192 (default 64)\n"
                     "  --rle      write a run-length encoded TGA (type 10) instead of an\n"
                     "             uncompressed one (type 2)\n"
                     "  --help     show this text\n";

const char Program[] = "make-sprite-tga";

// 1 at the centre, 0 from the inscribed circle outwards, with a flat top and no crease at the
// rim so that neither the middle nor the edge of a sprite shows as a ring.
double Falloff(double distance)
{
    if (distance >= 1.0)
        return 0.0;
    const double inside = 1.0 - distance * distance;
    return inside * inside;
}

RgbaImage DrawSprite(int size)
{
    RgbaImage image(size, size);
    const double radius = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Sample at pixel centres so that the sprite is symmetric for every size.
            const double dx = (x + 0.5 - radius) / radius;
            const double dy = (y + 0.5 - radius) / radius;
            const auto level = std::uint8_t(std::lround(255.0 * Falloff(std::hypot(dx, dy))));
            std::uint8_t *pixel = image.At(x, y);
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = level;
        }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    int size = DefaultSize;
    bool runLength = false;
    std::string output;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--rle")
            runLength = true;
        else if (arg == "--size")
        {
            if (i + 1 == argc || !ParseCount(argv[++i], 1, MaxTextureDimension, size))
                return UsageError(Program, "--size needs a whole number from 1 to " +
                                               std::to_string(MaxTextureDimension));
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError(Program, "unknown option " + arg);
        else if (!output.empty())
            return UsageError(Program, "only one output file can be given");
        else
            output = arg;
    }
    if (output.empty())
        return UsageError(Program, "no output file given");

    std::string error;
    if (!WriteTga(output, DrawSprite(size), runLength, error))
    {
        std::fprintf(stderr, "make-sprite-tga: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
