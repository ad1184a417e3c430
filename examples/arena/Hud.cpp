// Laying the HUD out in the font's 800 x 600 units.
#include "Hud.h"

#include <GL/gl.h>

namespace arena
{

namespace
{

constexpr int GlyphWidth = 14, GlyphHeight = 28;
constexpr int Margin = 10;
constexpr int TopLine = 600 - Margin - GlyphHeight;
constexpr Colour Plain = {1.0f, 0.93f, 0.70f};

void Print(CEng_Font &font, int x, int y, const Colour &colour, const std::string &text)
{
    // The glyphs are white ink with coverage in alpha; the current colour tints them. The
    // text goes through "%s": a name is never a format.
    glColor3f(colour.r, colour.g, colour.b);
    font.glPrint(x, y, "%s", text.c_str());
}

} // namespace

Hud::~Hud()
{
    if (loaded)
        font.Font_Shutdown();
}

bool Hud::Load(const std::string &fontFile)
{
    font.Font_Init(fontFile.c_str(), GlyphWidth, GlyphHeight);
    loaded = true;
    return font.TextureId != 0;
}

void Hud::Draw(const HudText &text)
{
    int y = TopLine;
    for (const HudLine &line : text.players)
    {
        Print(font, Margin, y, line.colour, line.text);
        y -= GlyphHeight;
    }
    const int statusY = text.keys.empty() ? Margin : Margin + GlyphHeight;
    Print(font, Margin, statusY, Plain, text.status);
    if (!text.keys.empty())
        Print(font, Margin, Margin, Plain, text.keys);
    if (!text.banner.empty())
        Print(font, 400 - int(text.banner.size()) * GlyphWidth / 2, 300 - GlyphHeight / 2, Plain,
              text.banner);
}

} // namespace arena
