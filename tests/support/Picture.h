// PNG pictures as the tests that look at a program's drawing read them, and the comparison of
// a fresh picture with a committed one.
#pragma once

#include <string>
#include <vector>

struct Pixel
{
    int r, g, b;
    int Sum() const { return r + g + b; }
};

struct Picture
{
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Column x, row y counted from the top, as the PNG stores it.
    Pixel At(int x, int y) const
    {
        const unsigned char *p = &rgb[(std::size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The picture in file as RGB; empty (0 x 0) when it cannot be read.
Picture LoadPicture(const std::string &file);

// How many pixels of two pictures of the same size differ by more than tolerance in any
// channel; -1 when the sizes differ. Software rendering may round differently on another
// processor, so committed pictures are compared with a tolerance, never exactly.
int DifferingPixels(const Picture &a, const Picture &b, int tolerance);
