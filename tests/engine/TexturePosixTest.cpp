// The TGA readers where the host system matters: streams that cannot seek (a pipe), have no
// descriptor (memory) or end before the length they told (a file cut short while it is read),
// the heap in use while a hostile file is being refused (glibc's count), and files written by
// ImageMagick. Built on POSIX systems only.
#include "ImageMagick.h"
#include "TgaFiles.h"

#include <ChildProcess.h>

#include <Engine/assets/Texture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
// Whether LoadTGA hands the file on to one of the readers.
bool ReachesReader(const Bytes &bytes)
{
    for (const Bytes &header : {Uncompressed(0, 0, 0), Compressed(0, 0, 0)})
        if (bytes.size() >= 12 && std::equal(header.begin(), header.begin() + 12, bytes.begin()))
            return true;
    return false;
}

// Hands everything after the 12-byte header to the reader that the type byte names, through a
// pipe: a stream that can neither seek nor tell its length. With keepOpen the writer keeps its
// end open until the reader is done (or ten seconds pass), so a reader that waits for bytes
// beyond a complete image shows as a load that ended only when the writer gave up.
Outcome LoadFromPipe(const Bytes &bytes, bool keepOpen)
{
    std::signal(SIGPIPE, SIG_IGN); // the reader may close its end before everything is written
    const std::string probe = WriteScratchFile("probe", {});
    const int descriptor = NextFreeDescriptor(probe);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::promise<void> readerDone;
    bool writerGaveUp = false;
    std::thread writer(
        [&, fd = ends[1], data = Bytes(bytes.begin() + 12, bytes.end())]
        {
            for (size_t sent = 0; sent < data.size();)
            {
                const ssize_t n = write(fd, data.data() + sent, data.size() - sent);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            if (keepOpen)
                writerGaveUp = readerDone.get_future().wait_for(std::chrono::seconds(10)) ==
                               std::future_status::timeout;
            close(fd);
        });
    Outcome outcome{false, {}, FreshTexture()};
    {
        BoxCapture capture;
        FILE *stream = fdopen(ends[0], "rb");
        char name[] = "pipe";
        outcome.loaded = bytes[2] == 2 ? LoadUncompressedTGA(&outcome.texture, name, stream)
                                       : LoadCompressedTGA(&outcome.texture, name, stream);
        outcome.boxes = capture.Boxes();
    }
    readerDone.set_value();
    writer.join();
    EXPECT_FALSE(writerGaveUp) << "the reader waited for bytes beyond the image";
    EXPECT_EQ(NextFreeDescriptor(probe), descriptor) << "stream left open";
    std::remove(probe.c_str());
    return outcome;
}

// Skips the 12-byte header of bytes in stream and hands the rest to the reader that the type
// byte names; closes the stream.
Outcome LoadAfterHeader(FILE *stream, const Bytes &bytes, const char *kind)
{
    unsigned char header[12];
    EXPECT_EQ(std::fread(header, 1, sizeof header, stream), sizeof header);
    Outcome outcome{false, {}, FreshTexture()};
    BoxCapture capture;
    std::string name = kind;
    outcome.loaded = bytes[2] == 2 ? LoadUncompressedTGA(&outcome.texture, &name[0], stream)
                                   : LoadCompressedTGA(&outcome.texture, &name[0], stream);
    outcome.boxes = capture.Boxes();
    return outcome;
}

// From memory: a stream that can tell its length but has no descriptor.
Outcome LoadFromMemory(const Bytes &bytes)
{
    Bytes copy = bytes;
    return LoadAfterHeader(fmemopen(copy.data(), copy.size(), "rb"), bytes, "memory");
}

// A file that another process cuts short after the reader measured it: the stream tells a
// length beyond its last byte, and reading ends at the last byte.
struct CutFile
{
    const Bytes &bytes;
    size_t told;
    size_t at = 0;
};

ssize_t ReadCut(void *cookie, char *buffer, size_t size)
{
    CutFile &file = *static_cast<CutFile *>(cookie);
    const size_t n = file.at < file.bytes.size() ? std::min(size, file.bytes.size() - file.at) : 0;
    std::copy_n(file.bytes.begin() + std::ptrdiff_t(file.at), n, buffer);
    file.at += n;
    return ssize_t(n);
}

int SeekCut(void *cookie, off64_t *offset, int whence)
{
    CutFile &file = *static_cast<CutFile *>(cookie);
    const off64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? off64_t(file.at)
                                              : off64_t(file.told);
    if (from + *offset < 0)
        return -1;
    file.at = size_t(from + *offset);
    *offset = off64_t(file.at);
    return 0;
}

Outcome LoadCutShort(const Bytes &bytes)
{
    CutFile file{bytes, bytes.size() + 64};
    return LoadAfterHeader(fopencookie(&file, "rb", {ReadCut, nullptr, SeekCut, nullptr}), bytes,
                           "cut short");
}

// The streams a file name never gives the readers, each read its own way.
const std::pair<const char *, std::function<Outcome(const Bytes &, bool complete)>> Streams[] = {
    {"pipe", [](const Bytes &bytes, bool complete) { return LoadFromPipe(bytes, complete); }},
    {"memory", [](const Bytes &bytes, bool) { return LoadFromMemory(bytes); }},
    {"cut short", [](const Bytes &bytes, bool) { return LoadCutShort(bytes); }},
};

TEST(TgaReadersOnStreams, RefuseLikeFiles)
{
    for (const auto &[stream, load] : Streams)
        for (const Refusal &refusal : RefusedFiles())
        {
            if (!ReachesReader(refusal.file))
                continue;
            SCOPED_TRACE(std::string(stream) + " " + refusal.name);
            const Outcome outcome = load(refusal.file, false);
            EXPECT_FALSE(outcome.loaded);
            EXPECT_EQ(outcome.boxes, std::vector<Box>{refusal.box});
            EXPECT_EQ(outcome.texture.Pixels, refusal.clearsPixels ? nullptr : UntouchedPixels());
        }
}

TEST(TgaReadersOnStreams, DecodeLikeFiles)
{
    for (const auto &[stream, load] : Streams)
        for (const Decoded &decoded : DecodedFiles())
        {
            SCOPED_TRACE(std::string(stream) + " " + decoded.name);
            const Outcome outcome = load(decoded.file, true);
            ASSERT_TRUE(outcome.loaded);
            EXPECT_TRUE(outcome.boxes.empty());
            EXPECT_EQ(outcome.texture.Width, decoded.width);
            EXPECT_EQ(outcome.texture.Height, decoded.height);
            EXPECT_EQ(outcome.texture.Format, ExpectedFormat(decoded));
            const unsigned char *pixels = outcome.texture.Pixels;
            EXPECT_EQ(Bytes(pixels, pixels + decoded.pixels.size()), decoded.pixels);
            std::free(outcome.texture.Pixels);
        }
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t heapAtStart;
size_t heapGrowthAtBox;

void MeasureHeap(const char *, const char *)
{
    const size_t heap = HeapInUse();
    heapGrowthAtBox = std::max(heapGrowthAtBox, heap > heapAtStart ? heap - heapAtStart : 0);
}

// While a refusal is being reported nothing large is held: what the loader allocates is bounded
// by what the file holds, whatever its header promises (65535 x 65535 x 32 bits among them).
// Allocators that replace glibc's (a sanitizer's) leave the count at 0.
TEST(TgaLoaderMemory, RefusedFilesHoldNoLargeBuffer)
{
    for (const Refusal &refusal : RefusedFiles())
    {
        SCOPED_TRACE(refusal.name);
        const std::string path = WriteScratchFile(refusal.name, refusal.file);
        CEng_Texture texture = FreshTexture();
        heapGrowthAtBox = 0;
        heapAtStart = HeapInUse();
        const MessageBoxHandler previous = SetMessageBoxHandler(MeasureHeap);
        EXPECT_FALSE(LoadTGA(&texture, path.c_str()));
        SetMessageBoxHandler(previous);
        EXPECT_LT(heapGrowthAtBox, 64u * 1024);
        std::remove(path.c_str());
    }
}

const unsigned SourceWidth = 23;
const unsigned SourceHeight = 9;

// A picture with flat bands (so the encoder makes runs) beside gradients, alpha varying, written
// as PAM for ImageMagick to convert.
void WriteSourcePicture(const std::string &path)
{
    std::string pam = "P7\nWIDTH " + std::to_string(SourceWidth) + "\nHEIGHT " +
                      std::to_string(SourceHeight) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (unsigned y = 0; y < SourceHeight; ++y)
        for (unsigned x = 0; x < SourceWidth; ++x)
        {
            const bool flat = x < 12;
            pam += char(flat ? 200 : x * 11);
            pam += char(flat ? 40 * (y % 3) : y * 29);
            pam += char(flat ? 90 : (x * y) % 256);
            pam += char(flat ? 255 : 64 + x * 8);
        }
    std::ofstream(path, std::ios::binary) << pam;
}

// Files written by ImageMagick load to the pixels of ImageMagick's own decode. The loader keeps
// rows in file order; ImageMagick's decode, turned upright, runs top to bottom, so a file whose
// descriptor says bottom-up is compared row-reversed.
TEST(TgaLoaderWithImageMagick, ReadsWhatImageMagickWrites)
{
    if (!HasImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string dir = ScratchPath("magick");
    std::filesystem::create_directories(dir);
    const std::string source = dir + "/source.pam";
    WriteSourcePicture(source);
    struct Written
    {
        const char *name;
        const char *options;
        unsigned char type;
        unsigned bits;
    };
    const Written files[] = {
        {"rgb", "-alpha off -type TrueColor -compress None", 2, 24},
        {"rgba", "-type TrueColorAlpha -compress None", 2, 32},
        {"rgb-rle", "-alpha off -type TrueColor -compress RLE", 10, 24},
        {"rgba-rle", "-type TrueColorAlpha -compress RLE", 10, 32},
    };
    for (const Written &written : files)
    {
        SCOPED_TRACE(written.name);
        const std::string tga = dir + "/" + written.name + ".tga";
        const std::string decoded = dir + "/" + written.name + ".raw";
        const std::string layout = written.bits == 24 ? "rgb" : "rgba";
        Convert(source + " " + written.options + " " + tga);
        Convert(tga + " -auto-orient -depth 8 " + layout + ":" + decoded);
        const Bytes file = ReadWholeFile(tga);
        ASSERT_GE(file.size(), 18u);
        ASSERT_EQ(file[2], written.type);
        ASSERT_EQ(file[16], written.bits);

        const Outcome outcome = LoadFromFile(written.name, file);
        ASSERT_TRUE(outcome.loaded);
        ASSERT_EQ(outcome.texture.Width, SourceWidth);
        ASSERT_EQ(outcome.texture.Height, SourceHeight);
        const size_t row = SourceWidth * written.bits / 8;
        const bool bottomUp = (file[17] & 0x20) == 0;
        Bytes upright;
        for (size_t y = 0; y < SourceHeight; ++y)
        {
            const size_t stored = bottomUp ? SourceHeight - 1 - y : y;
            const unsigned char *start = outcome.texture.Pixels + stored * row;
            upright.insert(upright.end(), start, start + row);
        }
        std::free(outcome.texture.Pixels);
        EXPECT_EQ(upright, ReadWholeFile(decoded));
    }
    std::filesystem::remove_all(dir);
}
} // namespace
