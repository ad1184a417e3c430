// Decoding the images that artists' tools write (PNG, JPEG, BMP and TGA of every kind) from
// bytes in memory. The format is told by the bytes, never by a file name. Sizes are checked
// against fixed limits before anything is allocated for the pixels, and every failure comes out
// as one of a few plain reasons. Internal to the library; it makes no GL call and shows nothing.
#pragma once

#include <cstddef>

// Largest side, and largest decoded size (counted at 4 bytes a pixel), of an image that is
// decoded at all; anything larger is refused before its pixels are allocated.
constexpr unsigned MaxImageSide = 16384;
constexpr size_t MaxImageBytes = size_t(256) << 20;

enum class ImageProblem
{
    None,
    CannotOpen,
    NotAnImage,
    Truncated,
    Damaged,
    TooLarge,
    OutOfMemory,
};

// The reason in plain words, for a user's eyes ("truncated"); null for ImageProblem::None.
const char *DescribeImageProblem(ImageProblem problem);

// Whether an image of this size stays within the limits above.
bool WithinImageLimits(unsigned width, unsigned height);

// A decoded image: rows top row first, tightly packed, channels bytes a pixel (1 grey, 2 grey
// and alpha, 3 R G B, 4 R G B A, as the file has them). Release with FreeDecodedImage.
struct DecodedImage
{
    unsigned char *pixels;
    unsigned width;
    unsigned height;
    unsigned channels;
};

// What decoding the bytes would give, read from the headers alone: the size and number of
// channels, or the reason they would be refused.
ImageProblem InspectImage(const unsigned char *bytes, size_t size, unsigned &width,
                          unsigned &height, unsigned &channels);

// Decodes the bytes; on failure image.pixels is null. A file that ends before its pixels do is
// refused as truncated, never padded out.
ImageProblem DecodeImage(const unsigned char *bytes, size_t size, DecodedImage &image);

void FreeDecodedImage(DecodedImage &image);

// Reverses the order of the rows in place: turns a top-first image into a bottom-first one,
// the order in which GL takes texture rows (t = 0 first), and back.
void FlipRows(unsigned char *pixels, unsigned width, unsigned height, unsigned bytesPerPixel);
