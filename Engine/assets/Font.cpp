// The bitmap font: glyph lists recorded once, a whole string drawn with one glCallLists.
#include <Engine/assets/Font.h>
#include <Engine/assets/Texture.h>
#include <Engine/platform/GL.h>

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr int GlyphCount = 95;
constexpr unsigned char FirstCode = 32; // the space, glyph 0
constexpr unsigned char LastCode = FirstCode + GlyphCount - 1;
constexpr int Columns = 16;
constexpr int Rows = 8;
constexpr float CellWidth = 1.0f / Columns;
constexpr float CellHeight = 1.0f / Rows;
// The short glPrint's projection.
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;
// Room for 255 characters and the NUL.
constexpr int TextCapacity = 256;

void RecordGlyph(int glyph, int width, int height)
{
    const float cx = float(glyph % Columns) / Columns;
    const float cy = float(glyph / Columns) / Rows;
    // Rows are counted from the top of the image, where t is 1.
    const float top = 1 - cy;
    const float bottom = 1 - cy - CellHeight;
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(cx + CellWidth, top);
    glVertex2i(width, height);
    glTexCoord2f(cx, top);
    glVertex2i(0, height);
    glTexCoord2f(cx + CellWidth, bottom);
    glVertex2i(width, 0);
    glTexCoord2f(cx, bottom);
    glVertex2i(0, 0);
    glEnd();
    // Moves the next glyph one advance to the right.
    glTranslated(width, 0, 0);
}

// Formats into text, cut off at its capacity, and drops every byte that has no glyph (it
// would run a list that is not the font's). Returns the number of bytes left.
int FormatGlyphs(char (&text)[TextCapacity], const char *format, va_list arguments)
{
    if (std::vsnprintf(text, sizeof text, format, arguments) < 0)
        return 0;
    int kept = 0;
    for (int i = 0; text[i] != '\0'; ++i)
    {
        const unsigned char code = static_cast<unsigned char>(text[i]);
        if (code >= FirstCode && code <= LastCode)
            text[kept++] = text[i];
    }
    return kept;
}

void Print(const CEng_Font &font, int x, int y, int width, int height, const char *format,
           va_list arguments)
{
    char text[TextCapacity];
    const int length = FormatGlyphs(text, format, arguments);

    // The enable is set before the push, so the pop below turns texturing back on; the
    // texture binding in force before the call comes back with it.
    glEnable(GL_TEXTURE_2D);
    glPushAttrib(GL_TEXTURE_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, font.TextureId);
    glDisable(GL_DEPTH_TEST);

    // A projection of width x height units with the origin at the lower-left corner.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, y, 0);

    // Code c runs list ListBase + c - 32.
    glListBase(font.ListBase - FirstCode);
    glCallLists(length, GL_UNSIGNED_BYTE, text);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    // Deliberately not the state found on entry: the text leaves depth test and lighting on
    // and blending off for the scene drawn after it.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glPopAttrib();
}
} // namespace

CEng_Font::CEng_Font() : ListBase(0), TextureId(0) {}

void CEng_Font::Font_Init(const char *filename, int width, int height)
{
    TextureId = LoadGLTexture(filename);
    ListBase = glGenLists(GlyphCount);
    glBindTexture(GL_TEXTURE_2D, TextureId);
    for (int glyph = 0; glyph < GlyphCount; ++glyph)
    {
        glNewList(ListBase + glyph, GL_COMPILE);
        RecordGlyph(glyph, width, height);
        glEndList();
    }
}

void CEng_Font::Font_Shutdown()
{
    if (ListBase != 0)
        glDeleteLists(ListBase, GlyphCount);
    if (TextureId != 0)
        glDeleteTextures(1, &TextureId);
    ListBase = 0;
    TextureId = 0;
}

void CEng_Font::glPrint(int x, int y, const char *format, ...)
{
    if (!format || ListBase == 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    Print(*this, x, y, ScreenWidth, ScreenHeight, format, arguments);
    va_end(arguments);
}

void CEng_Font::glPrint(int x, int y, int width, int height, const char *format, ...)
{
    if (!format || ListBase == 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    Print(*this, x, y, width, height, format, arguments);
    va_end(arguments);
}
