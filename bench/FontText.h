// What the font benchmarks print: a glyph-grid texture written at run time and a line of the
// longest text glPrint draws, 255 printable characters.
#pragma once

#include <TgaWriter.h>

#include <string>
#include <unistd.h>

inline std::string WriteBenchFontTexture()
{
    RgbaImage image(256, 128);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            std::uint8_t *p = image.At(x, y);
            p[0] = p[1] = p[2] = std::uint8_t(x ^ y);
            p[3] = 255;
        }
    const std::string path = "/tmp/bench-font-" + std::to_string(getpid()) + ".tga";
    std::string error;
    WriteTga(path, image, false, error);
    return path;
}

inline std::string LongestLine()
{
    std::string line;
    for (int i = 0; i < 255; ++i)
        line += char(' ' + i % 95);
    return line;
}
