// The text over the scene: the frame rate, the key help and the paused sign, printed with
// the engine's bitmap font from the glyph grid that make-font-tga writes.
#pragma once

#include <Engine/Engine.h>

#include <string>

class Overlay
{
public:
    Overlay() = default;
    // Needs the GL context current: deletes the glyph lists and the font texture.
    ~Overlay();
    Overlay(const Overlay &) = delete;
    Overlay &operator=(const Overlay &) = delete;

    // Loads the font from the asset folder; false, after saying so, when it cannot.
    bool Load(const std::string &folder);
    // framesPerSecond is negative while there is no measurement yet.
    void Draw(double framesPerSecond, bool paused);

private:
    CEng_Font font;
    bool loaded = false;
};
