// Reads TGA files of types 2 (uncompressed) and 10 (run-length encoded), 24 or 32 bits per
// pixel.
//
// Files are untrusted input. Before the image buffer is allocated, the size the header promises
// is checked against what the rest of the file could hold at best, so a short or hostile file is
// refused with the message that reading it would end in and never costs more memory than it
// holds. Streams that cannot tell their length (pipes) get a buffer that grows with the data.
#include <Engine/assets/Texture.h>
#include <Engine/platform/File.h>
#include <Engine/platform/GL.h>
#include <Engine/platform/ShowMessageBox.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
const unsigned char UncompressedSignature[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const unsigned char CompressedSignature[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const char *const ErrorCaption = "ERROR";
const char *const AllocationFailed = "Could not allocate memory for image";
const char *const ImageDataShort = "Could not read image data";
const char *const RleHeaderMissing = "Could not read RLE header";
const char *const RunValueShort = "Could not read from file";
const char *const TooManyPixels = "Too many pixels read";

// A run-length packet holds at most this many pixels.
const unsigned MaxPacketPixels = 128;
// Smallest step of a buffer that grows with its data: a tiny stream costs no more than this.
const size_t FirstBlock = 4096;
// Uncompressed pixels are read in blocks of this size, small enough to stay in the cache.
const size_t ReadBlock = 256 * 1024;

// Sizes derived from the info header, in 64 bits: 65535 x 65535 x 4 does not fit in 32.
struct ImageInfo
{
    unsigned bytesPerPixel;
    uint64_t pixelCount;
    uint64_t imageSize;
};

void Report(const char *text)
{
    ShowMessageBox(text, ErrorCaption);
}

// How many bytes follow the current position; false for streams that cannot tell.
bool BytesLeft(FILE *file, uint64_t &left)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here)
        return false;
    left = uint64_t(end - here);
    return true;
}

// The image under construction. It grows geometrically (so copying stays linear) up to the
// image size and is freed on destruction unless handed over.
class PixelBuffer
{
public:
    explicit PixelBuffer(size_t imageSize) : size(imageSize) {}
    ~PixelBuffer() { std::free(data); }
    PixelBuffer(const PixelBuffer &) = delete;
    PixelBuffer &operator=(const PixelBuffer &) = delete;

    // Makes at least the first `bytes` bytes (at most the image size) writable; false when
    // memory runs out.
    bool Reserve(size_t bytes)
    {
        if (bytes <= capacity)
            return true;
        const size_t grown = std::min(size, std::max({bytes, capacity * 2, FirstBlock}));
        void *moved = std::realloc(data, grown);
        if (!moved)
            return false;
        data = static_cast<unsigned char *>(moved);
        capacity = grown;
        return true;
    }
    unsigned char *Data() const { return data; }
    size_t Capacity() const { return capacity; }
    unsigned char *Release()
    {
        unsigned char *image = data;
        data = nullptr;
        return image;
    }

private:
    size_t size;
    size_t capacity = 0;
    unsigned char *data = nullptr;
};

// Reads the packet stream in large blocks, one fread per block rather than per packet, where
// the stream's length is known. A stream that cannot tell (a pipe) is asked only for the bytes
// that are needed, so a load never waits for data beyond the image.
class BlockReader
{
public:
    BlockReader(FILE *stream, bool readAhead) : file(stream), readAhead(readAhead) {}

    // Makes at least `want` bytes (at most a block) available unless the file ends first;
    // returns how many are.
    size_t Peek(size_t want)
    {
        if (end - start < want && !ended)
        {
            std::memmove(block, block + start, end - start);
            end -= start;
            start = 0;
            const size_t ask = readAhead ? sizeof block - end : want - end;
            const size_t got = std::fread(block + end, 1, ask, file);
            ended = got < ask;
            end += got;
        }
        return end - start;
    }
    const unsigned char *Data() const { return block + start; }
    void Skip(size_t bytes) { start += bytes; }

private:
    FILE *file;
    bool readAhead;
    size_t start = 0;
    size_t end = 0;
    bool ended = false;
    unsigned char block[64 * 1024];
};

// File pixels are B, G, R(, A); the texture's are R, G, B(, A). Both work in place as well.
void CopySwapped24(unsigned char *to, const unsigned char *from, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i, to += 3, from += 3)
    {
        const unsigned char blue = from[0];
        to[0] = from[2];
        to[1] = from[1];
        to[2] = blue;
    }
}

// Groups of 32-bit pixels go through a local copy, which tells the compiler that source and
// target do not overlap, and the fixed group size lets it turn the loop into vector code.
template <size_t Count> void SwapGroup32(unsigned char *to, const unsigned char *from)
{
    uint32_t group[Count];
    std::memcpy(group, from, sizeof group);
    for (uint32_t &pixel : group)
        pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    std::memcpy(to, group, sizeof group);
}

void CopySwapped32(unsigned char *to, const unsigned char *from, size_t pixels)
{
    const size_t Group = 16;
    size_t i = 0;
    for (; i + Group <= pixels; i += Group)
        SwapGroup32<Group>(to + 4 * i, from + 4 * i);
    for (; i < pixels; ++i)
        SwapGroup32<1>(to + 4 * i, from + 4 * i);
}

template <unsigned BytesPerPixel>
void CopySwapped(unsigned char *to, const unsigned char *from, size_t pixels)
{
    if constexpr (BytesPerPixel == 3)
        CopySwapped24(to, from, pixels);
    else
        CopySwapped32(to, from, pixels);
}

template <unsigned BytesPerPixel>
void Fill(unsigned char *to, const unsigned char *pixel, size_t pixels)
{
    unsigned char value[BytesPerPixel];
    CopySwapped<BytesPerPixel>(value, pixel, 1);
    for (size_t i = 0; i < pixels; ++i, to += BytesPerPixel)
        std::memcpy(to, value, BytesPerPixel);
}

// Decodes packets until the image is complete. With no output it only follows the packets, to
// learn which message a file too short for its header ends in. Returns the failure's text, or
// null on success.
template <unsigned BytesPerPixel>
const char *DecodePackets(BlockReader &in, PixelBuffer *out, uint64_t pixelCount)
{
    uint64_t stored = 0;
    while (stored < pixelCount)
    {
        if (in.Peek(1) == 0)
            return RleHeaderMissing;
        const bool raw = in.Data()[0] < 128;
        const size_t count = raw ? in.Data()[0] + 1u : in.Data()[0] - 127u;
        const size_t available = in.Peek(1 + (raw ? count : 1) * BytesPerPixel);
        const unsigned char *packet = in.Data();
        const uint64_t room = pixelCount - stored;
        if (raw)
        {
            // Each pixel is read before the count is tested, so a short pixel past the end of
            // the image reports the short read.
            const size_t complete = std::min<size_t>(count, (available - 1) / BytesPerPixel);
            if (complete > room)
                return TooManyPixels;
            if (complete < count)
                return ImageDataShort;
        }
        else
        {
            if (available < 1 + BytesPerPixel)
                return RunValueShort;
            if (count > room)
                return TooManyPixels;
        }
        if (out)
        {
            if (!out->Reserve(size_t(stored + count) * BytesPerPixel))
                return AllocationFailed;
            unsigned char *to = out->Data() + size_t(stored) * BytesPerPixel;
            if (raw)
                CopySwapped<BytesPerPixel>(to, packet + 1, count);
            else
                Fill<BytesPerPixel>(to, packet + 1, count);
        }
        in.Skip(1 + (raw ? count : 1) * BytesPerPixel);
        stored += count;
    }
    return nullptr;
}

const char *DecodeCompressed(FILE *file, const ImageInfo &info, PixelBuffer &buffer)
{
    // At best every packet is a run of 128 pixels: one header byte and one pixel value.
    const uint64_t fewestBytes =
        (info.pixelCount + MaxPacketPixels - 1) / MaxPacketPixels * (1 + info.bytesPerPixel);
    uint64_t left = 0;
    const bool known = BytesLeft(file, left);
    const bool canHold = !known || left >= fewestBytes;
    if (canHold && info.imageSize > SIZE_MAX)
        return AllocationFailed;
    if (known && canHold && !buffer.Reserve(size_t(info.imageSize)))
        return AllocationFailed;
    BlockReader in(file, known);
    PixelBuffer *out = canHold ? &buffer : nullptr;
    return info.bytesPerPixel == 3 ? DecodePackets<3>(in, out, info.pixelCount)
                                   : DecodePackets<4>(in, out, info.pixelCount);
}

const char *ReadUncompressed(FILE *file, const ImageInfo &info, PixelBuffer &buffer)
{
    uint64_t left = 0;
    const bool known = BytesLeft(file, left);
    if (known && left < info.imageSize)
        return ImageDataShort;
    if (info.imageSize > SIZE_MAX)
        return AllocationFailed;
    const size_t size = size_t(info.imageSize);
    const unsigned bpp = info.bytesPerPixel;
    // Read in blocks and turn each block's pixels while it is still in the cache.
    for (size_t filled = 0, turned = 0; filled < size;)
    {
        if (!buffer.Reserve(known ? size : filled + 1))
            return AllocationFailed;
        const size_t want = std::min(buffer.Capacity() - filled, ReadBlock);
        const size_t got = std::fread(buffer.Data() + filled, 1, want, file);
        filled += got;
        if (got < want)
            return ImageDataShort;
        const size_t whole = filled / bpp * bpp;
        unsigned char *pixels = buffer.Data() + turned;
        if (bpp == 3)
            CopySwapped<3>(pixels, pixels, (whole - turned) / 3);
        else
            CopySwapped<4>(pixels, pixels, (whole - turned) / 4);
        turned = whole;
    }
    return nullptr;
}

// Reads bytes 12-17 into the texture and derives the sizes; reports and closes on failure.
bool ReadInfoHeader(CEng_Texture *texture, FILE *file, ImageInfo &info)
{
    unsigned char header[6];
    if (std::fread(header, 1, sizeof header, file) < sizeof header)
    {
        Report("Could not read info header");
        std::fclose(file);
        return false;
    }
    texture->Width = header[0] + 256u * header[1];
    texture->Height = header[2] + 256u * header[3];
    texture->BitsPerPixel = header[4];
    if (texture->Width == 0 || texture->Height == 0 ||
        (texture->BitsPerPixel != 24 && texture->BitsPerPixel != 32))
    {
        Report("Invalid texture information");
        std::fclose(file);
        return false;
    }
    info.bytesPerPixel = texture->BitsPerPixel / 8;
    info.pixelCount = uint64_t(texture->Width) * texture->Height;
    info.imageSize = info.pixelCount * info.bytesPerPixel;
    return true;
}

// The common end of both readers: the box comes before the buffer is released, and after a
// failure Pixels holds no buffer.
bool Finish(CEng_Texture *texture, FILE *file, PixelBuffer &buffer, const char *error)
{
    if (error)
        Report(error);
    texture->Pixels = error ? nullptr : buffer.Release();
    std::fclose(file);
    return !error;
}
} // namespace

CEng_Texture &CEng_Texture::operator=(const CEng_Texture &other) = default;

bool LoadTGA(CEng_Texture *texture, const char *filename)
{
    FILE *file = OpenFile(filename, "rb");
    if (!file)
    {
        Report("Could not open texture file");
        Report(filename);
        return false;
    }
    unsigned char header[12];
    if (std::fread(header, 1, sizeof header, file) < sizeof header)
    {
        Report("Could not read file header");
        std::fclose(file);
        return false;
    }
    if (std::memcmp(header, UncompressedSignature, sizeof header) == 0)
        return LoadUncompressedTGA(texture, filename, file);
    if (std::memcmp(header, CompressedSignature, sizeof header) == 0)
        return LoadCompressedTGA(texture, filename, file);
    ShowMessageBox("TGA file be type 2 or type 10 ", "Invalid Image");
    std::fclose(file);
    return false;
}

bool LoadUncompressedTGA(CEng_Texture *texture, const char *, FILE *file)
{
    ImageInfo info;
    if (!ReadInfoHeader(texture, file, info))
        return false;
    texture->Format = texture->BitsPerPixel == 24 ? GL_RGB : GL_RGBA;
    PixelBuffer buffer(size_t(std::min<uint64_t>(info.imageSize, SIZE_MAX)));
    return Finish(texture, file, buffer, ReadUncompressed(file, info, buffer));
}

bool LoadCompressedTGA(CEng_Texture *texture, const char *, FILE *file)
{
    ImageInfo info;
    if (!ReadInfoHeader(texture, file, info))
        return false;
    PixelBuffer buffer(size_t(std::min<uint64_t>(info.imageSize, SIZE_MAX)));
    return Finish(texture, file, buffer, DecodeCompressed(file, info, buffer));
}
