// The images of other tools, decoded with stb_image, whose implementation is compiled here and
// only here: static, so that it neither clashes with a host's own copy nor leaves the library,
// and cut down to the four formats the engine reads.
#include <Engine/assets/ImageDecoder.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS MaxImageSide
#define STBI_MALLOC(size) StbBlock(size)
#define STBI_REALLOC(pointer, size) GrownBlock(pointer, size)
#define STBI_FREE(pointer) std::free(pointer)

namespace
{
// No block stb_image asks for need be larger than the largest image at 16 bits a channel (a
// PNG's inflated rows, with their filter bytes); a file that makes it ask for more, a
// compressed stream that inflates without end, is refused instead of taking the memory.
const size_t LargestBlock = 2 * MaxImageBytes + (size_t(1) << 20);

// Small blocks zeroed: stb_image leaves the Huffman tables of a JPEG that never defines them as
// they came from the allocator, and decodes with them. Large blocks are pixel rows, which it
// writes whole (short reads are padded with zeros below), so they are spared the clearing.
const size_t LargestZeroedBlock = 256 * 1024;

void *StbBlock(size_t size)
{
    if (size > LargestBlock)
        return nullptr;
    return size <= LargestZeroedBlock ? std::calloc(1, size) : std::malloc(size);
}

void *GrownBlock(void *block, size_t size)
{
    return size <= LargestBlock ? std::realloc(block, size) : nullptr;
}
} // namespace

#include <stb_image.h>

namespace
{
// stb_image is fed through its callbacks rather than from one block of memory, because from
// memory it reads zeros past the end and cannot tell a short file from a whole one. Here every
// read that comes up short is padded with zeros (so no byte of a partial row stays unset), and
// stb asking again after that, or finding nothing left, marks the file as truncated.
struct ByteReader
{
    const unsigned char *bytes;
    size_t size;
    size_t at;
    bool cameShort;
    bool pastEnd;
};

int Read(void *user, char *data, int wanted)
{
    ByteReader &reader = *static_cast<ByteReader *>(user);
    if (reader.cameShort || reader.at == reader.size)
        reader.pastEnd = true;
    const size_t count = std::min(size_t(wanted), reader.size - reader.at);
    if (count > 0)
        std::memcpy(data, reader.bytes + reader.at, count);
    std::memset(data + count, 0, size_t(wanted) - count);
    reader.at += count;
    reader.cameShort = count < size_t(wanted);
    return int(count);
}

void Skip(void *user, int count)
{
    ByteReader &reader = *static_cast<ByteReader *>(user);
    if (count > 0 && size_t(count) > reader.size - reader.at)
        reader.pastEnd = true;
    reader.at = std::min(reader.size, reader.at + size_t(std::max(count, 0)));
}

int AtEnd(void *user)
{
    const ByteReader &reader = *static_cast<ByteReader *>(user);
    return reader.at == reader.size;
}

const stbi_io_callbacks Callbacks = {Read, Skip, AtEnd};

ByteReader ReaderFor(const unsigned char *bytes, size_t size)
{
    return {bytes, size, 0, false, false};
}

// stb_image's reasons are short codes; the few that mean "a kind of file we do not read" or a
// size limit are told apart, everything else is damage (or truncation, where stb ran out).
ImageProblem ProblemOfFailure(const ByteReader &reader)
{
    const char *const notAnImage[] = {"unknown image type", "BMP RLE",          "BMP JPEG/PNG",
                                      "only 8-bit",         "no header height", "unknown BMP"};
    const char *reason = stbi_failure_reason();
    if (!reason)
        return ImageProblem::Damaged;
    for (const char *code : notAnImage)
        if (std::strcmp(reason, code) == 0)
            return ImageProblem::NotAnImage;
    if (std::strcmp(reason, "too large") == 0)
        return ImageProblem::TooLarge;
    if (std::strcmp(reason, "outofmem") == 0)
        return ImageProblem::OutOfMemory;
    return reader.pastEnd ? ImageProblem::Truncated : ImageProblem::Damaged;
}

// Why headers were refused. Reading the headers alone, stb_image goes on to try every other
// format after the one whose header it refused, and says only that the file is of none; its
// decoder, which takes the first format whose signature fits, stops at the same header check
// with the reason, before it allocates anything for the pixels.
ImageProblem ReasonOfRefusal(const unsigned char *bytes, size_t size)
{
    ByteReader reader = ReaderFor(bytes, size);
    int x = 0, y = 0, n = 0;
    stbi_uc *pixels = stbi_load_from_callbacks(&Callbacks, &reader, &x, &y, &n, 0);
    if (!pixels)
        return ProblemOfFailure(reader);
    // Both readers of the headers agree on every file they were tried on; should they not,
    // the file is refused all the same.
    stbi_image_free(pixels);
    return ImageProblem::Damaged;
}

// stb_image grows its buffer for a PNG's compressed data by each chunk's stated length before
// it reads the chunk, so a few bytes that claim a chunk of gigabytes would cost gigabytes. Each
// chunk's length is held against the bytes that are really there first.
bool PngChunksFit(const unsigned char *bytes, size_t size)
{
    const unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof Signature || std::memcmp(bytes, Signature, sizeof Signature) != 0)
        return true;
    const size_t ChunkHead = 8;   // length and type, all stb_image needs to act on a chunk
    const size_t ChunkFrame = 12; // and the checksum after the data
    for (size_t at = sizeof Signature; size - at >= ChunkHead;)
    {
        const unsigned char *chunk = bytes + at;
        const uint32_t length = uint32_t(chunk[0]) << 24 | uint32_t(chunk[1]) << 16 |
                                uint32_t(chunk[2]) << 8 | chunk[3];
        if (uint64_t(length) + ChunkFrame > size - at)
            return false;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            break;
        at += ChunkFrame + length;
    }
    return true;
}

// stb_image takes a JPEG's Huffman tables on trust: a table of more than 256 codes is written
// past the end of its arrays. Every table in the file is counted first, wherever it stands
// (progressive files define tables between their scans). Markers are found as stb_image finds
// them: segments are stepped over by their length, a table definition by what it holds, and
// entropy-coded data byte by byte up to the next marker.
bool JpegTablesFit(const unsigned char *bytes, size_t size)
{
    // Like any marker, the start of the image may come after fill bytes.
    size_t at = 0;
    while (at < size && bytes[at] == 0xFF)
        ++at;
    if (at == 0 || at == size || bytes[at] != 0xD8)
        return true;
    const auto byteAt = [&](size_t index) { return index < size ? bytes[index] : 0u; };
    ++at;
    while (at + 4 <= size)
    {
        const unsigned marker = bytes[at + 1];
        const bool noLength = marker == 0x00 || marker == 0x01 || marker == 0xFF ||
                              (marker >= 0xD0 && marker <= 0xD7);
        if (bytes[at] != 0xFF)
        {
            // Entropy-coded data: on to the next marker, which starts with 0xFF.
            const void *next = std::memchr(bytes + at, 0xFF, size - at);
            at = next ? size_t(static_cast<const unsigned char *>(next) - bytes) : size;
            continue;
        }
        if (noLength)
        {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        if (marker == 0xD9)
            break;
        const long length = long(bytes[at + 2] << 8 | bytes[at + 3]);
        if (marker != 0xC4)
        {
            at += 2 + size_t(length);
            continue;
        }
        long left = length - 2;
        size_t table = at + 4;
        while (left > 0 && table < size)
        {
            unsigned codes = 0;
            for (size_t i = 1; i <= 16; ++i)
                codes += byteAt(table + i);
            if (codes > 256)
                return false;
            left -= long(17 + codes);
            table += 17 + codes;
        }
        at = table;
    }
    return true;
}

// stb_image takes lengths as int.
bool FitsStb(size_t size)
{
    return size <= size_t(INT32_MAX);
}
} // namespace

const char *DescribeImageProblem(ImageProblem problem)
{
    switch (problem)
    {
    case ImageProblem::None:
        return nullptr;
    case ImageProblem::CannotOpen:
        return "cannot be opened";
    case ImageProblem::NotAnImage:
        return "not an image this engine reads";
    case ImageProblem::Truncated:
        return "truncated";
    case ImageProblem::Damaged:
        return "damaged";
    case ImageProblem::TooLarge:
        return "too large";
    case ImageProblem::OutOfMemory:
        return "out of memory";
    }
    return "damaged";
}

bool WithinImageLimits(unsigned width, unsigned height)
{
    return width <= MaxImageSide && height <= MaxImageSide &&
           uint64_t(width) * height * 4 <= MaxImageBytes;
}

ImageProblem InspectImage(const unsigned char *bytes, size_t size, unsigned &width,
                          unsigned &height, unsigned &channels)
{
    if (!FitsStb(size))
        return ImageProblem::TooLarge;
    if (!PngChunksFit(bytes, size))
        return ImageProblem::Truncated;
    if (!JpegTablesFit(bytes, size))
        return ImageProblem::Damaged;
    ByteReader reader = ReaderFor(bytes, size);
    int x = 0, y = 0, n = 0;
    if (!stbi_info_from_callbacks(&Callbacks, &reader, &x, &y, &n))
        return ReasonOfRefusal(bytes, size);
    width = unsigned(x);
    height = unsigned(y);
    channels = unsigned(n);
    return WithinImageLimits(width, height) ? ImageProblem::None : ImageProblem::TooLarge;
}

ImageProblem DecodeImage(const unsigned char *bytes, size_t size, DecodedImage &image)
{
    image = DecodedImage{nullptr, 0, 0, 0};
    unsigned width = 0, height = 0, channels = 0;
    const ImageProblem inspected = InspectImage(bytes, size, width, height, channels);
    if (inspected != ImageProblem::None)
        return inspected;
    ByteReader reader = ReaderFor(bytes, size);
    int x = 0, y = 0, n = 0;
    stbi_uc *pixels = stbi_load_from_callbacks(&Callbacks, &reader, &x, &y, &n, 0);
    if (!pixels)
        return ProblemOfFailure(reader);
    image = DecodedImage{pixels, unsigned(x), unsigned(y), unsigned(n)};
    if (reader.pastEnd || !WithinImageLimits(image.width, image.height))
    {
        FreeDecodedImage(image);
        return reader.pastEnd ? ImageProblem::Truncated : ImageProblem::TooLarge;
    }
    return ImageProblem::None;
}

void FreeDecodedImage(DecodedImage &image)
{
    stbi_image_free(image.pixels);
    image.pixels = nullptr;
}

// Rows are exchanged a piece at a time through a small buffer, with plain copies: a standard
// algorithm instantiated here would be exported from the shared library with its header's
// default visibility.
void FlipRows(unsigned char *pixels, unsigned width, unsigned height, unsigned bytesPerPixel)
{
    const size_t row = size_t(width) * bytesPerPixel;
    if (height < 2)
        return;
    unsigned char piece[4096];
    for (size_t low = 0, high = height - 1; low < high; ++low, --high)
    {
        unsigned char *a = pixels + low * row;
        unsigned char *b = pixels + high * row;
        for (size_t done = 0; done < row; done += sizeof piece)
        {
            const size_t n = std::min(sizeof piece, row - done);
            std::memcpy(piece, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, piece, n);
        }
    }
}
