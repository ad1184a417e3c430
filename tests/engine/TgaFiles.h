// Helpers for the TGA loader tests: files built byte by byte, the tables of refused and decoded
// files that several tests run through the loader, scratch files, and a capture of the message
// boxes the loader shows.
#pragma once

#include "ScratchPath.h"

#include <Engine/assets/Texture.h>
#include <Engine/platform/GL.h>
#include <Engine/platform/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline Bytes operator+(Bytes head, const Bytes &tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The 18 header bytes of a file of the given image type: no ID, no colour map, origin 0.
inline Bytes TgaHeader(unsigned char type, unsigned width, unsigned height, unsigned char bits,
                       unsigned char descriptor = 0)
{
    Bytes header(18, 0);
    header[2] = type;
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = bits;
    header[17] = descriptor;
    return header;
}
inline Bytes Uncompressed(unsigned width, unsigned height, unsigned char bits)
{
    return TgaHeader(2, width, height, bits);
}
inline Bytes Compressed(unsigned width, unsigned height, unsigned char bits)
{
    return TgaHeader(10, width, height, bits);
}

inline Bytes WithByte(Bytes bytes, size_t index, unsigned char value)
{
    bytes[index] = value;
    return bytes;
}
inline Bytes Truncated(const Bytes &bytes, size_t length)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(length));
}
inline Bytes Repeated(const Bytes &part, size_t times)
{
    Bytes whole;
    for (size_t i = 0; i < times; ++i)
        whole = whole + part;
    return whole;
}

// A raw packet of the given file pixels (B, G, R(, A) each), and a run of one file pixel.
inline Bytes RawPacket(const Bytes &pixels, unsigned bytesPerPixel)
{
    return Bytes{static_cast<unsigned char>(pixels.size() / bytesPerPixel - 1)} + pixels;
}
inline Bytes RunPacket(unsigned count, const Bytes &pixel)
{
    return Bytes{static_cast<unsigned char>(127 + count)} + pixel;
}

// What the loader makes of file pixels: red and blue exchanged.
inline Bytes Swapped(Bytes pixels, unsigned bytesPerPixel)
{
    for (size_t i = 0; i + 2 < pixels.size(); i += bytesPerPixel)
        std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

// File pixels that differ from their neighbours.
inline Bytes Pattern(size_t pixels, unsigned bytesPerPixel, unsigned seed)
{
    Bytes bytes(pixels * bytesPerPixel);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + seed * 31 + i / 5);
    return bytes;
}

struct Picture
{
    Bytes file;
    Bytes pixels; // what the loader makes of it
};

// A type-10 picture of alternating raw packets of 100 pixels and runs of 37, so packets fall
// across rows and across the loader's read blocks at every offset.
inline Picture MixedPackets(unsigned width, unsigned height, unsigned char bits)
{
    const unsigned bpp = bits / 8u;
    Picture picture{Compressed(width, height, bits), {}};
    const size_t total = size_t(width) * height;
    for (size_t done = 0, n = 0; done < total; ++n)
    {
        const bool raw = n % 2 == 0;
        const size_t count = std::min<size_t>(raw ? 100 : 37, total - done);
        const Bytes pixels = Pattern(raw ? count : 1, bpp, unsigned(n));
        picture.file =
            picture.file + (raw ? RawPacket(pixels, bpp) : RunPacket(unsigned(count), pixels));
        picture.pixels = picture.pixels + Repeated(Swapped(pixels, bpp), raw ? 1 : count);
        done += count;
    }
    return picture;
}

// A type-10 picture of a raw packet and a run of every length from 1 to 128, each length once,
// so that the loader's copies of 16, 4 and 1 pixels meet every remainder.
inline Picture EveryPacketLength(unsigned char bits)
{
    const unsigned bpp = bits / 8u;
    Picture picture{Compressed(128 * 129, 1, bits), {}};
    for (unsigned n = 1; n <= 128; ++n)
    {
        const Bytes raw = Pattern(n, bpp, n);
        const Bytes run = Pattern(1, bpp, n + 500);
        picture.file = picture.file + RawPacket(raw, bpp) + RunPacket(n, run);
        picture.pixels = picture.pixels + Swapped(raw, bpp) + Repeated(Swapped(run, bpp), n);
    }
    return picture;
}

inline Picture UncompressedPicture(unsigned width, unsigned height, unsigned char bits)
{
    const Bytes pixels = Pattern(size_t(width) * height, bits / 8u, 3);
    return {Uncompressed(width, height, bits) + pixels, Swapped(pixels, bits / 8u)};
}

using Box = std::pair<std::string, std::string>; // text, caption

inline Box ErrorBox(const char *text)
{
    return {text, "ERROR"};
}

struct Refusal
{
    const char *name;
    Bytes file;
    Box box;
    bool clearsPixels; // refused once the image size was known
};

// Files that LoadTGA refuses, each with the one box it shows.
inline std::vector<Refusal> RefusedFiles()
{
    const Box invalidImage{"TGA file be type 2 or type 10 ", "Invalid Image"};
    const Bytes hugeRle = Compressed(65535, 65535, 32);
    return {
        {"Empty", {}, ErrorBox("Could not read file header"), false},
        {"ElevenBytes", Truncated(Uncompressed(1, 1, 24), 11),
         ErrorBox("Could not read file header"), false},
        {"ColourMapped", TgaHeader(1, 1, 1, 24), invalidImage, false},
        {"Greyscale", TgaHeader(3, 1, 1, 24), invalidImage, false},
        {"RleColourMapped", TgaHeader(9, 1, 1, 24), invalidImage, false},
        {"RleGreyscale", TgaHeader(11, 1, 1, 24), invalidImage, false},
        {"ImageId", WithByte(Uncompressed(1, 1, 24), 0, 1), invalidImage, false},
        {"ColourMapType", WithByte(Compressed(1, 1, 24), 1, 1), invalidImage, false},
        {"ColourMapEntrySize", WithByte(Uncompressed(1, 1, 24), 7, 24), invalidImage, false},
        {"XOrigin", WithByte(Compressed(1, 1, 24), 8, 1), invalidImage, false},
        {"YOrigin", WithByte(Uncompressed(1, 1, 24), 11, 1), invalidImage, false},
        {"InfoHeaderShort", Truncated(Uncompressed(1, 1, 24), 17),
         ErrorBox("Could not read info header"), false},
        {"InfoHeaderMissing", Truncated(Compressed(1, 1, 24), 12),
         ErrorBox("Could not read info header"), false},
        {"ZeroWidth", Uncompressed(0, 1, 24), ErrorBox("Invalid texture information"), false},
        {"ZeroHeight", Compressed(1, 0, 32), ErrorBox("Invalid texture information"), false},
        {"SixteenBits", Uncompressed(1, 1, 16), ErrorBox("Invalid texture information"), false},
        {"EightBits", Compressed(1, 1, 8), ErrorBox("Invalid texture information"), false},
        {"OneByteShort", Uncompressed(2, 1, 24) + Bytes(5, 1),
         ErrorBox("Could not read image data"), true},
        {"HugeUncompressed", Uncompressed(65535, 65535, 32), ErrorBox("Could not read image data"),
         true},
        {"HugeUncompressedSomeData", Uncompressed(65535, 65535, 32) + Bytes(5000, 1),
         ErrorBox("Could not read image data"), true},
        {"NoPackets", Compressed(2, 1, 24), ErrorBox("Could not read RLE header"), true},
        {"PacketsEndEarly", Compressed(3, 1, 24) + RunPacket(2, {1, 2, 3}),
         ErrorBox("Could not read RLE header"), true},
        {"RawPixelShort", Compressed(2, 1, 24) + Bytes{1, 1, 2, 3, 4, 5},
         ErrorBox("Could not read image data"), true},
        {"RunValueShort", Compressed(2, 1, 32) + Bytes{0x81, 1, 2, 3},
         ErrorBox("Could not read from file"), true},
        {"RunPastEnd", Compressed(2, 1, 24) + RunPacket(3, {1, 2, 3}),
         ErrorBox("Too many pixels read"), true},
        {"RunPastEndValueShort", Compressed(1, 1, 24) + Bytes{0x82, 1, 2},
         ErrorBox("Could not read from file"), true},
        {"RawPastEnd", Compressed(2, 1, 24) + RawPacket(Bytes(9, 1), 3),
         ErrorBox("Too many pixels read"), true},
        // The extra pixel is read before the count is tested, so its short read is reported.
        {"RawPastEndWithShortPixel", Compressed(2, 1, 24) + Bytes{2} + Bytes(8, 1),
         ErrorBox("Could not read image data"), true},
        // Here the extra pixel is whole, so the count test fails before the short one is read.
        {"RawPastEndThenShortPixel", Compressed(1, 1, 24) + Bytes{2} + Bytes(8, 1),
         ErrorBox("Too many pixels read"), true},
        {"FinalPacketPastEnd",
         Compressed(3, 1, 24) + RunPacket(2, {1, 2, 3}) + RunPacket(2, {1, 2, 3}),
         ErrorBox("Too many pixels read"), true},
        {"HugeCompressed", hugeRle, ErrorBox("Could not read RLE header"), true},
        {"HugeCompressedRawShort", hugeRle + Bytes{127, 1, 2},
         ErrorBox("Could not read image data"), true},
        {"HugeCompressedRunShort", hugeRle + Bytes{255, 1, 2, 3},
         ErrorBox("Could not read from file"), true},
        {"HugeCompressedManyRuns", hugeRle + Repeated(RunPacket(128, {1, 2, 3, 4}), 1000),
         ErrorBox("Could not read RLE header"), true},
    };
}

struct Decoded
{
    const char *name;
    Bytes file;
    unsigned width, height, bits;
    Bytes pixels;
};

// Files that load, with the pixels they load to.
inline std::vector<Decoded> DecodedFiles()
{
    const Picture mixed24 = MixedPackets(300, 200, 24);
    const Picture mixed32 = MixedPackets(301, 199, 32);
    const Picture large24 = UncompressedPicture(301, 77, 24);
    const Picture large32 = UncompressedPicture(300, 70, 32);
    const Bytes raw128 = Pattern(128, 4, 9);
    const Picture every24 = EveryPacketLength(24);
    const Picture every32 = EveryPacketLength(32);
    return {
        {"Uncompressed24", Uncompressed(1, 1, 24) + Bytes{10, 20, 30}, 1, 1, 24, {30, 20, 10}},
        {"Uncompressed32",
         Uncompressed(1, 1, 32) + Bytes{10, 20, 30, 40},
         1,
         1,
         32,
         {30, 20, 10, 40}},
        {"UncompressedExtraBytes",
         Uncompressed(1, 1, 24) + Bytes{10, 20, 30, 9, 9, 9, 9},
         1,
         1,
         24,
         {30, 20, 10}},
        // The descriptor's top-to-bottom bit changes nothing: rows stay in file order.
        {"DescriptorIgnored",
         TgaHeader(2, 1, 2, 24, 0x20) + Bytes{1, 2, 3, 4, 5, 6},
         1,
         2,
         24,
         {3, 2, 1, 6, 5, 4}},
        {"UncompressedLarge24", large24.file, 301, 77, 24, large24.pixels},
        {"UncompressedLarge32", large32.file, 300, 70, 32, large32.pixels},
        {"RawOfOne", Compressed(1, 1, 24) + Bytes{0, 10, 20, 30}, 1, 1, 24, {30, 20, 10}},
        {"RawOf128", Compressed(128, 1, 32) + RawPacket(raw128, 4), 128, 1, 32, Swapped(raw128, 4)},
        {"RunOfOne", Compressed(1, 1, 32) + Bytes{128, 10, 20, 30, 40}, 1, 1, 32, {30, 20, 10, 40}},
        {"RunOf128AcrossRows", Compressed(64, 2, 24) + Bytes{255, 1, 2, 3}, 64, 2, 24,
         Repeated({3, 2, 1}, 128)},
        {"RunIntoNextRow",
         Compressed(3, 2, 24) + RunPacket(4, {1, 2, 3}) + RawPacket({4, 5, 6, 7, 8, 9}, 3), 3, 2,
         24, Repeated({3, 2, 1}, 4) + Bytes{6, 5, 4, 9, 8, 7}},
        {"CompressedTrailingBytesIgnored",
         Compressed(1, 1, 24) + Bytes{0, 1, 2, 3} + RunPacket(128, {9, 9, 9}),
         1,
         1,
         24,
         {3, 2, 1}},
        {"MixedPackets24", mixed24.file, 300, 200, 24, mixed24.pixels},
        {"MixedPackets32", mixed32.file, 301, 199, 32, mixed32.pixels},
        {"EveryPacketLength24", every24.file, 128 * 129, 1, 24, every24.pixels},
        {"EveryPacketLength32", every32.file, 128 * 129, 1, 32, every32.pixels},
    };
}

// A texture whose Pixels and Format show whether a reader wrote them.
inline unsigned char *UntouchedPixels()
{
    static unsigned char marker;
    return &marker;
}
const unsigned UntouchedFormat = 0xDEAD;

inline CEng_Texture FreshTexture()
{
    CEng_Texture texture{};
    texture.Pixels = UntouchedPixels();
    texture.Format = UntouchedFormat;
    return texture;
}

// Writes bytes to a scratch file and returns its path.
inline std::string WriteScratchFile(const std::string &name, const Bytes &bytes)
{
    const std::string path = ScratchPath(name + ".tga");
    FILE *file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (file)
    {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// The descriptor that opening a file gets next. It is the lowest free one, so a file that a load
// left open raises it.
inline int NextFreeDescriptor(const std::string &existingFile)
{
    FILE *file = std::fopen(existingFile.c_str(), "rb");
    const int descriptor = fileno(file);
    std::fclose(file);
    return descriptor;
}

// Collects every message box shown while it exists, instead of showing it.
class BoxCapture
{
public:
    BoxCapture() : previous(SetMessageBoxHandler(Record)) { Shown().clear(); }
    ~BoxCapture() { SetMessageBoxHandler(previous); }
    BoxCapture(const BoxCapture &) = delete;
    BoxCapture &operator=(const BoxCapture &) = delete;

    const std::vector<Box> &Boxes() const { return Shown(); }

private:
    static std::vector<Box> &Shown()
    {
        static std::vector<Box> boxes;
        return boxes;
    }
    static void Record(const char *text, const char *caption)
    {
        Shown().emplace_back(text, caption);
    }

    MessageBoxHandler previous;
};

struct Outcome
{
    bool loaded;
    std::vector<Box> boxes;
    CEng_Texture texture;
};

// Loads bytes from a file with LoadTGA, which must have closed the file again.
inline Outcome LoadFromFile(const std::string &name, const Bytes &bytes)
{
    const std::string path = WriteScratchFile(name, bytes);
    const int descriptor = NextFreeDescriptor(path);
    Outcome outcome{false, {}, FreshTexture()};
    {
        BoxCapture capture;
        outcome.loaded = LoadTGA(&outcome.texture, path.c_str());
        outcome.boxes = capture.Boxes();
    }
    EXPECT_EQ(NextFreeDescriptor(path), descriptor) << name << ": file left open";
    std::remove(path.c_str());
    return outcome;
}

// The format the type-2 reader sets, or what the type-10 reader leaves.
inline unsigned ExpectedFormat(const Decoded &decoded)
{
    if (decoded.file[2] == 10)
        return UntouchedFormat;
    return decoded.bits == 24 ? unsigned(GL_RGB) : unsigned(GL_RGBA);
}
