// TGA image loading: uncompressed (type 2) and run-length encoded (type 10) true-colour files,
// 24 or 32 bits per pixel, decoded to R, G, B(, A) bytes in memory; and GL textures from
// images of every common kind.
// Every refusal is shown to the user through the message box (Engine/platform/MessageBox.h).
// A load keeps no state between calls; only LoadGLTexture needs the GL context's thread.
#pragma once

#include <Engine/Export.h>

#include <cstdio>

// A decoded image. Plain data: nothing is set until a reader fills it. Pixels comes from the C
// allocator and belongs to whoever holds the texture, who releases it with free; a copy made by
// assignment shares the buffer.
class ENGINE_API CEng_Texture
{
public:
    // Nothing is set by construction. The assignment is defined in the library so that the
    // class has a member in a Windows DLL's export table (inline members are not exported).
    CEng_Texture() = default;
    CEng_Texture(const CEng_Texture &) = default;
    CEng_Texture &operator=(const CEng_Texture &other);

    unsigned char *Pixels;     // Width x Height pixels, rows in file order, R G B (A)
    unsigned int BitsPerPixel; // 24 or 32
    unsigned int Width;        // 1 to 65535
    unsigned int Height;       // 1 to 65535
    unsigned int TextureId;    // written only by LoadGLTexture
    unsigned int Format;       // GL_RGB or GL_RGBA; written by the type-2 reader only
};

// Opens filename ("rb"), checks the 12-byte header and hands the open file to the matching
// reader. False after any failure, each reported in a message box.
ENGINE_API bool LoadTGA(CEng_Texture *texture, const char *filename);

// Read the rest of a file positioned just after its 12-byte header. filename is not used.
// Both always close file; on failure nothing they allocated stays allocated.
ENGINE_API bool LoadUncompressedTGA(CEng_Texture *texture, const char *filename, FILE *file);
ENGINE_API bool LoadCompressedTGA(CEng_Texture *texture, const char *filename, FILE *file);

// Loads filename into a new 2D texture (linear filters, no mipmaps), leaves it bound and
// returns its name; 0 when loading fails, in which case no GL call is made. Reads every TGA
// kind, PNG, JPEG and BMP, told by the file's content; the TGAs LoadTGA reads go through it.
// The texture is upright: the image's bottom row at t = 0. A failure shows LoadTGA's boxes for
// the file, then one that names the file and the reason. Needs a current GL context on the
// calling thread.
ENGINE_API unsigned int LoadGLTexture(const char *filename);
