// A fixed-pitch bitmap font for text over the scene: a texture holding the 95 printable ASCII
// characters (codes 32-126) in a grid of 16 columns and 8 rows, top row first, and one display
// list per character that draws its quad and advances one character width.
#pragma once

#include <Engine/Export.h>

class ENGINE_API CEng_Font
{
public:
    // Both members start at 0: a font that was never initialised prints nothing.
    CEng_Font();
    // A copy shares the lists and the texture.
    CEng_Font(const CEng_Font &) = default;
    CEng_Font &operator=(const CEng_Font &) = default;

    // Loads the glyph grid from a TGA file (TextureId 0 when that fails, after the loader's
    // message boxes; the lists are made all the same) and records the 95 glyph lists. width
    // and height are the size of a glyph's quad in glPrint's units; width is also the advance.
    // Needs the GL context current; leaves the font texture bound.
    void Font_Init(const char *filename, int width, int height);
    // Deletes the glyph lists and the font texture; the font then prints nothing until the
    // next Font_Init.
    void Font_Shutdown();

    // Formats like printf (output past 255 characters is cut off) and draws the text with the
    // lower-left corner of its first glyph at (x, y) in an orthographic projection of 800 x 600
    // units, or width x height for the second form, origin at the viewport's lower-left corner.
    // Bytes without a glyph (outside 32-126: newline, tab, ...) are skipped. A null format
    // draws nothing and changes no state. Otherwise both matrices and the texture binding come
    // back as they were; the matrix mode is left GL_MODELVIEW, depth test and lighting on,
    // blending off, the blend function GL_SRC_ALPHA, GL_ONE, and GL_TEXTURE_2D enabled (the
    // attribute pop restores the enable that was set just before the push).
    void glPrint(int x, int y, const char *format, ...);
    void glPrint(int x, int y, int width, int height, const char *format, ...);

    unsigned int ListBase;  // first of the 95 glyph lists: list ListBase + g draws code g + 32
    unsigned int TextureId; // the glyph grid, 0 when it failed to load
};
