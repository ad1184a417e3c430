// Printing the overlay lines.
#include "Overlay.h"

#include "Layout.h"

#include <GL/gl.h>

#include <cstdio>

using namespace DemoLayout;

namespace
{
const char FontFile[] = "font.tga";
}

Overlay::~Overlay()
{
    // Font_Shutdown is called only if Font_Init has run.
    if (loaded)
        font.Font_Shutdown();
}

bool Overlay::Load(const std::string &folder)
{
    const std::string file = folder + "/" + FontFile;
    font.Font_Init(file.c_str(), GlyphWidth, GlyphHeight);
    // Set before the texture is checked, so the destructor shuts the font down after a failed load
    // too.
    loaded = true;
    if (font.TextureId)
        return true;
    std::fprintf(stderr, "engine-demo: cannot load %s\n", file.c_str());
    return false;
}

void Overlay::Draw(double framesPerSecond, bool paused)
{
    // The glyphs are white ink with coverage in alpha; the current colour tints them.
    glColor3f(TextColor.r, TextColor.g, TextColor.b);
    // The rate is negative until half a second has been measured, about 15 pictures at a step of
    // 1/30 s.
    if (framesPerSecond < 0)
        font.glPrint(RateTextX, RateTextY, "-- fps");
    else
        font.glPrint(RateTextX, RateTextY, "%.1f fps", framesPerSecond);
    if (paused)
        font.glPrint(PausedTextX, PausedTextY, "PAUSED");
    font.glPrint(HelpTextX, HelpTextY, "P pause  S particles  Q quit");
}
