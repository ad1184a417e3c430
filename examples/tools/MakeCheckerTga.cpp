// make-checker-tga: writes a chequered texture of two colours as a 32-bit TGA image (the
// demo's tiles, the crate's boards). Two colours of different hue keep the texture
// recognisable under any lighting.
#include "TgaWriter.h"
#include "ToolCommandLine.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

// The defaults and the 8192 limit are written out by hand here: they have to be kept in step with
// the initial values in Options and with MaxTextureDimension, which main checks against.
const char Usage[] = "Usage: make-checker-tga [--size N] [--cells N] [--colors RRGGBB,RRGGBB]\n"
                     "                        OUTPUT.tga\n"
                     "Writes a chequered texture of two colours as a 32-bit TGA image.\n"
                     "\n"
                     "  --size N         width and height in pixels, 1 to 8192 (default 64)\n"
                     "  --cells N        squares along each side, 1 to the size (default 4)\n"
                     "  --colors A,B     the two colours as hexadecimal RRGGBB, A in the\n"
                     "                   top-left square (default ffffff,000000)\n"
                     "  --help           show this text\n";

struct Options
{
    int size = 64;
    int cells = 4;
    std::uint8_t colors[2][3] = {{255, 255, 255}, {0, 0, 0}};
    std::string output;
};

const char Program[] = "make-checker-tga";

// Takes exactly six hexadecimal digits, in either case; on failure color is left as it was.
bool ParseColor(const std::string &text, std::uint8_t (&color)[3])
{
    // Checked before converting, because std::stoi throws when it finds no digits, skips leading
    // spaces, accepts a sign and stops quietly at a bad character.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // Two digits per channel, so "ff8000" gives 255, 128, 0.
    for (int c = 0; c < 3; ++c)
        color[c] = std::uint8_t(std::stoi(text.substr(2 * c, 2), nullptr, 16));
    return true;
}

// Splits at the first comma; a second one lands in the right-hand part and fails there. The first
// colour may already be overwritten when the second is refused, so a caller should give up on
// false.
bool ParseColors(const std::string &text, Options &options)
{
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && ParseColor(text.substr(0, comma), options.colors[0]) &&
           ParseColor(text.substr(comma + 1), options.colors[1]);
}

RgbaImage DrawChecker(const Options &options)
{
    RgbaImage image(options.size, options.size);
    for (int y = 0; y < options.size; ++y)
        for (int x = 0; x < options.size; ++x)
        {
            // Multiplying before dividing spreads a remainder over the squares: 10 pixels in 4
            // cells give widths 3, 2, 3, 2. With x below size, the result stays below cells.
            const int cellX = x * options.cells / options.size;
            const int cellY = y * options.cells / options.size;
            // Neighbouring squares differ by one in column or row, so the parity of the sum
            // alternates the colours; square (0, 0) takes the first.
            const std::uint8_t *color = options.colors[(cellX + cellY) % 2];
            std::uint8_t *pixel = image.At(x, y);
            pixel[0] = color[0];
            pixel[1] = color[1];
            pixel[2] = color[2];
            pixel[3] = 255;
        }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Tested before each ++i below, so a trailing option without its value never reads past
        // the arguments.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help")
        {
            // Takes effect when reached: a bad argument before it is reported instead.
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--size")
        {
            if (!hasValue || !ParseCount(argv[++i], 1, MaxTextureDimension, options.size))
                return UsageError(Program, "--size needs a whole number from 1 to " +
                                               std::to_string(MaxTextureDimension));
        }
        else if (arg == "--cells")
        {
            if (!hasValue || !ParseCount(argv[++i], 1, MaxTextureDimension, options.cells))
                return UsageError(Program, "--cells needs a whole number from 1 up");
        }
        else if (arg == "--colors")
        {
            if (!hasValue || !ParseColors(argv[++i], options))
                return UsageError(Program, "--colors needs two colours as RRGGBB,RRGGBB");
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError(Program, "unknown option " + arg);
        else if (!options.output.empty())
            return UsageError(Program, "only one output file can be given");
        else
            options.output = arg;
    }
    if (options.output.empty())
        return UsageError(Program, "no output file given");
    // Compared only after the loop, since --size may follow --cells. It gives every square at
    // least one pixel.
    if (options.cells > options.size)
        return UsageError(Program, "--cells cannot exceed --size");

    std::string error;
    if (!WriteTga(options.output, DrawChecker(options), false, error))
    {
        std::fprintf(stderr, "make-checker-tga: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
