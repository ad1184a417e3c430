// Encoder behind TgaWriter.h.
#include "TgaWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace
{

// The image type goes into the third header byte and tells a reader whether packets or bare pixels
// follow.
constexpr std::uint8_t UncompressedTrueColour = 2;
constexpr std::uint8_t RunLengthTrueColour = 10;
// Eight alpha bits; origin bits zero, i.e. the first stored row is the bottom one.
constexpr std::uint8_t DescriptorAlpha8BottomLeft = 0x08;
// A packet header keeps its count less one in seven bits, so 128 pixels are the most it can
// describe.
constexpr int MaxPacketPixels = 128;

// Low byte first: 300, which is 0x012C, goes out as 0x2C, 0x01.
void PutLittleEndian16(std::vector<std::uint8_t> &out, int value)
{
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void PutPixel(std::vector<std::uint8_t> &out, const std::uint8_t *rgba)
{
    out.insert(out.end(), {rgba[2], rgba[1], rgba[0], rgba[3]});
}

// Alpha counts too, so two fully transparent pixels of different colours do not join a run.
bool SamePixel(const std::uint8_t *a, const std::uint8_t *b)
{
    return std::memcmp(a, b, 4) == 0;
}

// Packets never cross a row end: readers that decode row by row depend on that.
void PutRunLengthRow(std::vector<std::uint8_t> &out, const RgbaImage &image, int y)
{
    const int width = image.Width();
    int x = 0;
    // A row A A A B C C becomes 0x82 A, 0x00 B, 0x81 C. Both packet kinds take at least one pixel,
    // so x always advances.
    while (x < width)
    {
        int run = 1;
        // The width test comes first, so At is never asked for a pixel past the row's end.
        while (x + run < width && run < MaxPacketPixels &&
               SamePixel(image.At(x, y), image.At(x + run, y)))
            ++run;
        if (run > 1)
        {
            out.push_back(std::uint8_t(0x80 | (run - 1)));
            PutPixel(out, image.At(x, y));
            x += run;
            continue;
        }
        // A raw packet ends where two equal pixels start a run.
        int raw = 1;
        // The first pixel needs no test, since the run search has just found no equal neighbour
        // for it. The row's last pixel has no successor and simply joins the packet.
        while (x + raw < width && raw < MaxPacketPixels &&
               !(x + raw + 1 < width && SamePixel(image.At(x + raw, y), image.At(x + raw + 1, y))))
            ++raw;
        // At most 127, so the top bit that marks a run stays clear.
        out.push_back(std::uint8_t(raw - 1));
        for (int i = 0; i < raw; ++i)
            PutPixel(out, image.At(x + i, y));
        x += raw;
    }
}

} // namespace

RgbaImage::RgbaImage(int width, int height)
    : width(width), height(height), pixels(std::size_t(width) * height * 4, 0)
{
    // EncodeTga stores each side in sixteen bits; 65536 would be written as 0.
    if (width < 1 || height < 1 || width > MaxTgaDimension || height > MaxTgaDimension)
        throw std::invalid_argument("image size out of range");
}

std::vector<std::uint8_t> EncodeTga(const RgbaImage &image, bool runLength)
{
    std::vector<std::uint8_t> out = {
        0, 0, runLength ? RunLengthTrueColour : UncompressedTrueColour, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLittleEndian16(out, image.Width());
    PutLittleEndian16(out, image.Height());
    out.push_back(32);
    out.push_back(DescriptorAlpha8BottomLeft);
    // An estimate, not a limit: run-length packets add header bytes, and the vector grows if they
    // exceed it.
    out.reserve(out.size() + std::size_t(image.Width()) * image.Height() * 4);
    // The image holds its top row first and the descriptor promises the bottom one first, so rows
    // are taken in reverse.
    for (int y = image.Height() - 1; y >= 0; --y)
    {
        if (runLength)
            PutRunLengthRow(out, image, y);
        else
            for (int x = 0; x < image.Width(); ++x)
                PutPixel(out, image.At(x, y));
    }
    return out;
}

bool WriteTga(const std::string &path, const RgbaImage &image, bool runLength, std::string &error)
{
    // Encoding comes before the file is opened, so an exception here leaves an existing file
    // untouched.
    const std::vector<std::uint8_t> bytes = EncodeTga(image, runLength);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; the test below
    // catches that as well as a failed open or write.
    if (file)
        file.close();
    if (!file)
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
