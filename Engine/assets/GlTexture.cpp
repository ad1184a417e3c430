// LoadGLTexture: an image file as an upright 2D texture. The TGAs that LoadTGA takes go through
// it, so their pixels and messages are what they always were; every other file (TGAs of other
// kinds, PNG, JPEG, BMP) is told by its bytes and decoded by the image decoder. Whatever the
// source, the image's bottom row goes up first, at t = 0.
#include <Engine/assets/ImageDecoder.h>
#include <Engine/assets/ImageFile.h>
#include <Engine/assets/Texture.h>
#include <Engine/platform/File.h>
#include <Engine/platform/GL.h>
#include <Engine/platform/ShowMessageBox.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t TgaHeaderSize = 18;
const unsigned char TopFirstBit = 0x20; // in the TGA image descriptor

struct TgaHeader
{
    unsigned char bytes[TgaHeaderSize];

    unsigned Width() const { return bytes[12] + 256u * bytes[13]; }
    unsigned Height() const { return bytes[14] + 256u * bytes[15]; }
    unsigned Bits() const { return bytes[16]; }
    bool TopFirst() const { return (bytes[17] & TopFirstBit) != 0; }
};

// Whether LoadTGA reads the file: its type-2 or type-10 header (no image ID, no colour map,
// both origins 0), 24 or 32 bits per pixel and a size that is not 0.
bool TakenByLoadTGA(const TgaHeader &header)
{
    for (size_t i = 0; i < 12; ++i)
        if (i != 2 && header.bytes[i] != 0)
            return false;
    return (header.bytes[2] == 2 || header.bytes[2] == 10) &&
           (header.Bits() == 24 || header.Bits() == 32) && header.Width() != 0 &&
           header.Height() != 0;
}

// The first bytes of the file, or false when it cannot be opened. A file shorter than the
// header is given image type 0, which LoadTGA does not take.
bool ReadTgaHeader(const char *filename, TgaHeader &header)
{
    std::FILE *file = OpenFile(filename, "rb");
    if (!file)
        return false;
    std::memset(header.bytes, 0, sizeof header.bytes);
    const size_t got = std::fread(header.bytes, 1, sizeof header.bytes, file);
    std::fclose(file);
    if (got < sizeof header.bytes)
        header.bytes[2] = 0;
    return true;
}

// The one box after a failure that names the file: hosts load many textures, and the boxes of
// the TGA reader do not say which one they are about.
void ReportFailure(const char *filename, ImageProblem problem)
{
    char text[512];
    std::snprintf(text, sizeof text, "Could not load texture %s: %s", filename,
                  DescribeImageProblem(problem));
    ShowMessageBox(text, "ERROR");
}

// What LoadTGA says about a file that cannot be loaded, said as it always was: it reads the file
// itself. It refuses every file that comes here, but should the file have changed in between,
// what it loaded is dropped.
void ShowLoadTgaBoxes(const char *filename)
{
    CEng_Texture texture;
    if (LoadTGA(&texture, filename))
        std::free(texture.Pixels);
}

// What the TGA readers found, from the last box they showed (after `boxesBefore` in all):
// their texts for what is not a short file, or else a short file.
ImageProblem ProblemOfTgaFailure(unsigned boxesBefore)
{
    if (MessageBoxesShown() == boxesBefore)
        return ImageProblem::Damaged;
    const char *text = LastMessageBoxText();
    if (std::strcmp(text, "Too many pixels read") == 0)
        return ImageProblem::Damaged;
    if (std::strcmp(text, "Could not allocate memory for image") == 0)
        return ImageProblem::OutOfMemory;
    return ImageProblem::Truncated;
}

// Rows are packed tightly; a 24-bit row need not be a multiple of 4 bytes. The host's alignment
// is put back after the upload. Greyscale goes up as luminance, so that it shows grey.
GLuint Upload(const unsigned char *pixels, unsigned width, unsigned height, unsigned channels)
{
    static const GLenum Formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(channels), GLsizei(width), GLsizei(height), 0,
                 Formats[channels - 1], GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return name;
}

GLuint LoadThroughLoadTGA(const char *filename, const TgaHeader &header)
{
    if (!WithinImageLimits(header.Width(), header.Height()))
    {
        ReportFailure(filename, ImageProblem::TooLarge);
        return 0;
    }
    CEng_Texture texture;
    const unsigned boxesBefore = MessageBoxesShown();
    if (!LoadTGA(&texture, filename))
    {
        ReportFailure(filename, ProblemOfTgaFailure(boxesBefore));
        return 0;
    }
    const unsigned bytesPerPixel = texture.BitsPerPixel / 8;
    if (header.TopFirst())
        FlipRows(texture.Pixels, texture.Width, texture.Height, bytesPerPixel);
    const GLuint name = Upload(texture.Pixels, texture.Width, texture.Height, bytesPerPixel);
    std::free(texture.Pixels);
    return name;
}

GLuint LoadThroughDecoder(const char *filename)
{
    DecodedImage image;
    const ImageProblem problem = DecodeImageFile(filename, image);
    if (problem != ImageProblem::None)
    {
        ShowLoadTgaBoxes(filename);
        ReportFailure(filename, problem);
        return 0;
    }
    FlipRows(image.pixels, image.width, image.height, image.channels);
    const GLuint name = Upload(image.pixels, image.width, image.height, image.channels);
    FreeDecodedImage(image);
    return name;
}
} // namespace

unsigned int LoadGLTexture(const char *filename)
{
    TgaHeader header;
    if (!ReadTgaHeader(filename, header))
    {
        ShowLoadTgaBoxes(filename);
        ReportFailure(filename, ImageProblem::CannotOpen);
        return 0;
    }
    return TakenByLoadTGA(header) ? LoadThroughLoadTGA(filename, header)
                                  : LoadThroughDecoder(filename);
}
