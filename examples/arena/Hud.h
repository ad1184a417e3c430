// The text over the arena, printed with the engine's bitmap font: every player's name and
// health in its colour, the lobby's round trip, the frame rate, the keys, and a line in the
// middle for what the player must know (waiting, out).
#pragma once

#include "Palette.h"

#include <Engine/Engine.h>

#include <string>
#include <vector>

namespace arena
{

struct HudLine
{
    std::string text;
    Colour colour;
};

struct HudText
{
    std::vector<HudLine> players; // top left, one line each
    std::string status;           // bottom left: round trip and frame rate
    std::string keys;             // bottom line; empty for a bot
    std::string banner;           // the middle of the picture; empty for none
};

class Hud
{
public:
    Hud() = default;
    // Needs the GL context current: deletes the glyph lists and the font texture.
    ~Hud();
    Hud(const Hud &) = delete;
    Hud &operator=(const Hud &) = delete;

    bool Load(const std::string &fontFile);
    void Draw(const HudText &text);

private:
    CEng_Font font;
    bool loaded = false;
};

} // namespace arena
