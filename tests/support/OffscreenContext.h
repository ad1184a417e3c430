// A real OpenGL context without a display (Mesa's software renderer), current on the
// creating thread for the object's lifetime. Pixels are RGBA, row 0 at the bottom as GL has it.
#pragma once

#include <cstdint>
#include <vector>

struct RGBA
{
    uint8_t r, g, b, a;
};

class OffscreenContext
{
public:
    OffscreenContext(int width, int height);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext &) = delete;
    OffscreenContext &operator=(const OffscreenContext &) = delete;

    bool IsCurrent() const { return current; }
    int Width() const { return width; }
    int Height() const { return height; }

    // Finishes drawing and returns the pixel at (x, y), y counted from the bottom.
    RGBA Pixel(int x, int y);
    // Finishes drawing and returns the whole picture.
    const std::vector<uint8_t> &Pixels();

private:
    int width;
    int height;
    bool current = false;
    void *context = nullptr;
    std::vector<uint8_t> buffer;
};
