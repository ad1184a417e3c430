// A TGA file as the tool tests inspect it: the header fields that matter and the pixels as a
// general-purpose reader decodes them (top row first, whatever order the file stores).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct TgaImage
{
    int imageType = 0;    // header byte 2
    int bitsPerPixel = 0; // header byte 16
    int descriptor = 0;   // header byte 17
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t *At(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
    // Sum of alpha over the rectangle [x0, x1) x [y0, y1), rows counted from the top.
    long AlphaSum(int x0, int y0, int x1, int y1) const;
};

// Fails the current test (and returns an empty image) when the file does not decode.
TgaImage ReadTga(const std::filesystem::path &path);
