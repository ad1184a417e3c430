// Reads TGA files of types 2 (uncompressed) and 10 (run-length encoded), 24 or 32 bits per
// pixel.
//
// Files are untrusted input. Before the image buffer is allocated, the size the header promises
// is checked against what the rest of the file could hold at best, so a short or hostile file is
// refused with the message that reading it would end in and never costs more memory than it
// holds. Streams that cannot tell their length (pipes) get a buffer that grows with the data.
// Uncompressed pixels are read straight into the image and turned in place; a compressed file
// whose length is known is read in one go and decoded from memory, other streams in blocks.
#include <Engine/assets/ChannelSwap.h>
#include <Engine/assets/Texture.h>
#include <Engine/platform/File.h>
#include <Engine/platform/GL.h>
#include <Engine/platform/LargeBuffer.h>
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
        void *moved = data ? std::realloc(data, grown) : AllocateForWriting(grown);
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
// that are needed, so a load never waits for data beyond the image. The block is the caller's,
// so that the reader is small enough to be held in registers.
const size_t PacketBlock = 64 * 1024;

class BlockReader
{
public:
    BlockReader(FILE *stream, bool readAhead, unsigned char (&block)[PacketBlock])
        : file(stream), readAhead(readAhead), block(block)
    {
    }

    // Makes at least `want` bytes (at most a block) available unless the file ends first;
    // returns how many are.
    size_t Peek(size_t want)
    {
        if (end - start < want && !ended)
        {
            std::memmove(block, block + start, end - start);
            end -= start;
            start = 0;
            const size_t ask = readAhead ? PacketBlock - end : want - end;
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
    unsigned char *block;
};

// The packet stream of a file read whole: every byte is there already.
class MemoryReader
{
public:
    MemoryReader(const unsigned char *bytes, size_t size) : at(bytes), left(size) {}

    size_t Peek(size_t) const { return left; }
    const unsigned char *Data() const { return at; }
    void Skip(size_t bytes)
    {
        at += bytes;
        left -= bytes;
    }

private:
    const unsigned char *at;
    size_t left;
};

template <unsigned BytesPerPixel>
void CopySwapped(unsigned char *to, const unsigned char *from, size_t pixels)
{
    if constexpr (BytesPerPixel == 3)
        SwapRedBlue24(to, from, pixels);
    else
        SwapRedBlue32(to, from, pixels);
}

void Store(unsigned char *to, uint64_t word)
{
    std::memcpy(to, &word, sizeof word);
}

// A run: eight pixels at a time from a pattern of words held in registers, stored as
// little-endian (the order of every platform the engine runs on; a pattern built in memory
// and read back would stall every run on its stores), then the rest pixel by pixel.
template <unsigned BytesPerPixel>
void Fill(unsigned char *to, const unsigned char *pixel, size_t pixels)
{
    uint64_t value = uint64_t(pixel[2]) | uint64_t(pixel[1]) << 8 | uint64_t(pixel[0]) << 16;
    if constexpr (BytesPerPixel == 4)
        value |= uint64_t(pixel[3]) << 24;
    // Words 0, 1 and 2 of eight 24-bit pixels start with the red, blue and green byte.
    const uint64_t first =
        BytesPerPixel == 3 ? value | value << 24 | value << 48 : value | value << 32;
    const uint64_t second = value >> 16 | value << 8 | value << 32 | value << 56;
    const uint64_t third = value >> 8 | value << 16 | value << 40;
    size_t i = 0;
    for (; i + 8 <= pixels; i += 8, to += 8 * BytesPerPixel)
    {
        Store(to, first);
        Store(to + 8, BytesPerPixel == 3 ? second : first);
        Store(to + 16, BytesPerPixel == 3 ? third : first);
        if constexpr (BytesPerPixel == 4)
            Store(to + 24, first);
    }
    for (; i < pixels; ++i, to += BytesPerPixel)
        for (unsigned c = 0; c < BytesPerPixel; ++c)
            to[c] = static_cast<unsigned char>(value >> (8 * c));
}

// Decodes packets until the image is complete. With no output it only follows the packets, to
// learn which message a file too short for its header ends in. Returns the failure's text, or
// null on success. The reader is a copy, which the compiler keeps in registers.
template <unsigned BytesPerPixel, typename Reader>
const char *DecodePackets(Reader in, PixelBuffer *out, uint64_t pixelCount)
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

template <typename Reader>
const char *Decode(const Reader &in, PixelBuffer *out, const ImageInfo &info)
{
    return info.bytesPerPixel == 3 ? DecodePackets<3>(in, out, info.pixelCount)
                                   : DecodePackets<4>(in, out, info.pixelCount);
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
    PixelBuffer *out = canHold ? &buffer : nullptr;
    // At worst every pixel is a packet of its own, and the last packet overflows the image.
    const uint64_t mostBytes =
        info.pixelCount * (1 + info.bytesPerPixel) + 1 + MaxPacketPixels * info.bytesPerPixel;
    const uint64_t wanted = std::min(left, mostBytes);
    if (known && wanted <= SIZE_MAX)
    {
        const StreamBytes bytes(file, size_t(wanted));
        if (bytes.Data())
            return Decode(MemoryReader(bytes.Data(), bytes.Size()), out, info);
    }
    unsigned char block[PacketBlock];
    return Decode(BlockReader(file, known, block), out, info);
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
