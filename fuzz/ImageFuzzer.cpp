// Fuzzes the image decoder behind LoadGLTexture with every format it reads (PNG, JPEG, BMP,
// TGA of every kind). What decodes must have the size its headers promised, within the limits,
// one to four channels, and every pixel byte is read, so that a short buffer shows; turning it
// upright must stay inside it too.
#include <Engine/assets/ImageDecoder.h>

#include <cstdint>
#include <cstdlib>

namespace
{
// Decoding a large image costs time on every run and finds nothing a small one does not.
const uint64_t LargestDecoded = uint64_t(1) << 20; // pixels

// Where every pixel byte goes, so that the reads are not optimised away.
volatile unsigned pixelSum;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    unsigned width = 0, height = 0, channels = 0;
    if (InspectImage(data, size, width, height, channels) != ImageProblem::None)
        return 0;
    if (!WithinImageLimits(width, height))
        std::abort();
    if (uint64_t(width) * height > LargestDecoded)
        return 0;
    DecodedImage image;
    if (DecodeImage(data, size, image) != ImageProblem::None)
    {
        if (image.pixels)
            std::abort();
        return 0;
    }
    if (image.width != width || image.height != height || image.channels < 1 || image.channels > 4)
        std::abort();
    FlipRows(image.pixels, image.width, image.height, image.channels);
    const size_t bytes = size_t(width) * height * image.channels;
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += image.pixels[i];
    pixelSum = sum;
    FreeDecodedImage(image);
    return 0;
}
