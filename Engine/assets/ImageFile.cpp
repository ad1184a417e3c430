// Reading an image file whole, under the decoder's size limit, and decoding it.
#include <Engine/assets/ImageFile.h>

#include <Engine/platform/File.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
const size_t FirstBlock = 64 * 1024;

// The bytes of a file, in a buffer from the C allocator that the holder frees.
struct FileBytes
{
    unsigned char *data;
    size_t size;
};

// The file's length where seeking tells it, else 0. The stream is left at its start.
size_t KnownLength(std::FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0 || end < 0)
        return 0;
    return size_t(end);
}

// A file whose length is known is read in one request into a buffer of that length (and a byte
// more, so that its end shows without another block); others, streams that cannot tell, in
// growing blocks. A file longer than any image the decoder takes is refused as soon as that
// shows, before it is read any further.
ImageProblem ReadAll(std::FILE *file, FileBytes &bytes)
{
    bytes = FileBytes{nullptr, 0};
    const size_t length = KnownLength(file);
    if (length > MaxImageBytes)
        return ImageProblem::TooLarge;
    size_t capacity = 0;
    for (;;)
    {
        if (bytes.size == capacity)
        {
            if (capacity > MaxImageBytes)
                return ImageProblem::TooLarge;
            const size_t first = length ? length + 1 : FirstBlock;
            const size_t grown = std::min(capacity ? capacity * 2 : first, MaxImageBytes + 1);
            void *moved = std::realloc(bytes.data, grown);
            if (!moved)
                return ImageProblem::OutOfMemory;
            bytes.data = static_cast<unsigned char *>(moved);
            capacity = grown;
        }
        const size_t got = std::fread(bytes.data + bytes.size, 1, capacity - bytes.size, file);
        bytes.size += got;
        if (got == 0)
            return std::ferror(file) ? ImageProblem::CannotOpen : ImageProblem::None;
    }
}
} // namespace

ImageProblem DecodeImageFile(const char *filename, DecodedImage &image)
{
    image = DecodedImage{nullptr, 0, 0, 0};
    std::FILE *file = OpenFile(filename, "rb");
    if (!file)
        return ImageProblem::CannotOpen;
    FileBytes bytes;
    ImageProblem problem = ReadAll(file, bytes);
    std::fclose(file);
    if (problem == ImageProblem::None)
        problem = DecodeImage(bytes.data, bytes.size, image);
    std::free(bytes.data);
    return problem;
}
