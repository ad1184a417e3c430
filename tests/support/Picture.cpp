/*
 * Decodes an image file into packed 8-bit RGB and counts the pixels in which two such pictures
 * differ; a failed load yields an empty picture instead of an error.
 */
#include "Picture.h"

#include <stb_image.h>

#include <cstdlib>

Picture LoadPicture(const std::string &file)
{
    Picture picture;
    int channels = 0;
    // The last argument asks for three channels whatever the file holds, matching the stride of 3
    // in At.
    unsigned char *data = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 3);
    if (data)
        picture.rgb.assign(data, data + std::size_t(picture.width) * picture.height * 3);
    else
        picture.width = picture.height = 0;
    stbi_image_free(data);
    return picture;
}

int DifferingPixels(const Picture &a, const Picture &b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const Pixel p = a.At(x, y), q = b.At(x, y);
            differing += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                         std::abs(p.b - q.b) > tolerance;
        }
    return differing;
}
