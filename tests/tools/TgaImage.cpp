// Decodes with stb_image, an independent reader, so that the tools are not checked against
// their own idea of the format.
#include "TgaImage.h"

#include "ToolRun.h"

#include <stb_image.h>

// Turns a TGA file into header fields and top-down RGBA pixels, and adds up alpha over rectangles
// of them. ReadTga takes the header fields from the raw bytes and leaves size and pixels to
// stb_image.
long TgaImage::AlphaSum(int x0, int y0, int x1, int y1) const
{
    long sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += At(x, y)[3];
    return sum;
}

TgaImage ReadTga(const std::filesystem::path &path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    TgaImage image;
    if (bytes.size() < 18)
    {
        ADD_FAILURE() << path << " is too short for a TGA header";
        return image;
    }
    image.imageType = bytes[2];
    image.bitsPerPixel = bytes[16];
    image.descriptor = bytes[17];
    int channels = 0;
    stbi_uc *pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &image.width,
                                            &image.height, &channels, 4);
    if (!pixels)
    {
        ADD_FAILURE() << path << " does not decode: " << stbi_failure_reason();
        return image;
    }
    // stb_image reports the file's own channel count here even though four were requested; without
    // this check, a file lacking alpha would pass as fully opaque.
    EXPECT_EQ(channels, 4) << path;
    image.rgba.assign(pixels, pixels + std::size_t(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}
