// Writing 32-bit true-colour TGA files for the asset tools: uncompressed (image type 2) or
// run-length encoded (type 10), rows stored bottom to top, the layout every TGA reader accepts
// and the one in which the engine's loader hands the first stored row to texture row t = 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An RGBA image held top row first, as the tools draw it.
class RgbaImage
{
public:
    // Starts with every pixel at red, green, blue and alpha 0.
    RgbaImage(int width, int height);

    int Width() const { return width; }
    int Height() const { return height; }
    // The four bytes R, G, B, A of the pixel in column x of row y, y counted from the top.
    std::uint8_t *At(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
    const std::uint8_t *At(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }

private:
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
};

// The largest width or height a TGA header can hold.
constexpr int MaxTgaDimension = 65535;
// The largest the tools make: as big as textures get on OpenGL hardware, and a 256 MiB image.
constexpr int MaxTextureDimension = 8192;

// The complete file: 18-byte header, then the pixels as B, G, R, A.
std::vector<std::uint8_t> EncodeTga(const RgbaImage &image, bool runLength);

// Writes EncodeTga's bytes to path; on failure returns false and says why in error.
bool WriteTga(const std::string &path, const RgbaImage &image, bool runLength, std::string &error);
