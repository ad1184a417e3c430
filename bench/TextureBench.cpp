// Texture decode throughput, on files generated at start-up and read from the page cache.
// MB/s counts decoded pixel bytes (10^6 bytes). Three closing tables:
// - LoadTGA beside stb_image on the same 4096 x 4096 TGAs (types 2 and 10, 24 and 32 bits);
// - the image decoder behind LoadGLTexture (file read, size checks, decode) beside calling
//   stb_image directly on 2048 x 2048 PNG and JPEG files, and the same with the rows turned
//   upright for GL;
// - LoadGLTexture on the TGAs beside what it did before it read other formats (LoadTGA, then
//   the upload), on Mesa's offscreen context.
// Before them, LoadTGA's goals against the plain limits of its work: a memcpy of the pixel
// bytes and a read() of them from the file, each into a new buffer (as a loader returns one)
// and into a buffer kept from the last time. Every ratio is one of CPU times (the median of
// the repetitions, when there are some): below 1 the first is faster.
#include "GoalReport.h"

#include <Engine/assets/ImageDecoder.h>
#include <Engine/assets/ImageFile.h>
#include <Engine/assets/Texture.h>
#include <Engine/platform/GL.h>
#include <Engine/platform/MessageBox.h>

#include <OffscreenContext.h>

#include <benchmark/benchmark.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
const unsigned Side = 4096;
const unsigned PictureSide = 2048;

using Bytes = std::vector<unsigned char>;

// A picture like a painted texture: flat spans of random length (which compress) between noisy
// ones (which do not), in file order B, G, R(, A).
Bytes MakePixels(unsigned bytesPerPixel, unsigned side = Side)
{
    std::mt19937 random(42);
    Bytes pixels(size_t(side) * side * bytesPerPixel);
    for (size_t at = 0; at < pixels.size();)
    {
        const bool flat = random() % 2 == 0;
        const size_t span =
            std::min<size_t>(1 + random() % 64, (pixels.size() - at) / bytesPerPixel);
        const uint32_t colour = random();
        for (size_t i = 0; i < span; ++i, at += bytesPerPixel)
            for (unsigned c = 0; c < bytesPerPixel; ++c)
                pixels[at + c] = static_cast<unsigned char>((flat ? colour : random()) >> (8 * c));
    }
    return pixels;
}

bool SamePixel(const unsigned char *a, const unsigned char *b, unsigned bytesPerPixel)
{
    for (unsigned c = 0; c < bytesPerPixel; ++c)
        if (a[c] != b[c])
            return false;
    return true;
}

// Greedy run-length encoding: runs of two or more identical pixels, raw packets between.
Bytes Encode(const Bytes &pixels, unsigned bytesPerPixel)
{
    Bytes packets;
    const size_t count = pixels.size() / bytesPerPixel;
    auto pixel = [&](size_t i) { return &pixels[i * bytesPerPixel]; };
    auto runAt = [&](size_t i)
    {
        size_t length = 1;
        while (length < 128 && i + length < count &&
               SamePixel(pixel(i), pixel(i + length), bytesPerPixel))
            ++length;
        return length;
    };
    for (size_t i = 0; i < count;)
    {
        const size_t run = runAt(i);
        if (run >= 2)
        {
            packets.push_back(static_cast<unsigned char>(127 + run));
            packets.insert(packets.end(), pixel(i), pixel(i) + bytesPerPixel);
            i += run;
            continue;
        }
        size_t raw = 1;
        while (raw < 128 && i + raw < count && runAt(i + raw) < 2)
            ++raw;
        packets.push_back(static_cast<unsigned char>(raw - 1));
        packets.insert(packets.end(), pixel(i), pixel(i + raw));
        i += raw;
    }
    return packets;
}

std::string ScratchName(const std::string &name)
{
    return "/tmp/bench-texture-" + name + "-" + std::to_string(std::random_device()());
}

std::string WriteFile(unsigned char type, unsigned bits)
{
    const unsigned bytesPerPixel = bits / 8;
    const Bytes pixels = MakePixels(bytesPerPixel);
    Bytes file = {0,
                  0,
                  type,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  Side & 0xFF,
                  Side >> 8,
                  Side & 0xFF,
                  Side >> 8,
                  static_cast<unsigned char>(bits),
                  0};
    const Bytes body = type == 2 ? pixels : Encode(pixels, bytesPerPixel);
    file.insert(file.end(), body.begin(), body.end());
    const std::string path =
        ScratchName(std::to_string(type) + "-" + std::to_string(bits)) + ".tga";
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size())
        std::abort();
    std::fclose(out);
    std::printf("%s: %.1f MB\n", path.c_str(), file.size() / 1e6);
    return path;
}

// The same painted picture, 24 bits, as a PNG and as a JPEG (quality 90).
std::string WritePicture(const std::string &format)
{
    const Bytes pixels = MakePixels(3, PictureSide);
    const std::string path = ScratchName(format) + "." + format;
    const int side = int(PictureSide);
    const int written = format == "png"
                            ? stbi_write_png(path.c_str(), side, side, 3, pixels.data(), side * 3)
                            : stbi_write_jpg(path.c_str(), side, side, 3, pixels.data(), 90);
    if (!written)
        std::abort();
    return path;
}

void SetThroughput(benchmark::State &state, unsigned bits, unsigned side = Side)
{
    state.counters["MB/s"] = benchmark::Counter(double(side) * side * (bits / 8) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void LoadWithEngine(benchmark::State &state, std::string path, unsigned bits)
{
    for (auto _ : state)
    {
        CEng_Texture texture;
        if (!LoadTGA(&texture, &path[0]))
            state.SkipWithError("LoadTGA failed");
        benchmark::DoNotOptimize(texture.Pixels);
        std::free(texture.Pixels);
    }
    SetThroughput(state, bits);
}

void LoadWithStb(benchmark::State &state, std::string path, unsigned bits)
{
    for (auto _ : state)
    {
        int width, height, components;
        stbi_uc *pixels = stbi_load(path.c_str(), &width, &height, &components, 0);
        if (!pixels)
            state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    SetThroughput(state, bits);
}

void DecodeWithStb(benchmark::State &state, std::string path)
{
    for (auto _ : state)
    {
        int width, height, components;
        stbi_uc *pixels = stbi_load(path.c_str(), &width, &height, &components, 0);
        if (!pixels)
            state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    SetThroughput(state, 24, PictureSide);
}

void DecodeWithEngine(benchmark::State &state, std::string path, bool upright)
{
    for (auto _ : state)
    {
        DecodedImage image;
        if (DecodeImageFile(path.c_str(), image) != ImageProblem::None)
            state.SkipWithError("DecodeImageFile failed");
        if (upright)
            FlipRows(image.pixels, image.width, image.height, image.channels);
        benchmark::DoNotOptimize(image.pixels);
        FreeDecodedImage(image);
    }
    SetThroughput(state, 24, PictureSide);
}

void TextureWithEngine(benchmark::State &state, std::string path, unsigned bits)
{
    for (auto _ : state)
    {
        GLuint name = LoadGLTexture(path.c_str());
        if (!name)
            state.SkipWithError("LoadGLTexture failed");
        glDeleteTextures(1, &name);
    }
    SetThroughput(state, bits);
}

// LoadGLTexture as it was when it read nothing but these TGAs: LoadTGA, then the upload.
void TextureThroughLoadTga(benchmark::State &state, std::string path, unsigned bits)
{
    for (auto _ : state)
    {
        CEng_Texture texture;
        if (!LoadTGA(&texture, &path[0]))
            state.SkipWithError("LoadTGA failed");
        const bool rgb = texture.BitsPerPixel == 24;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, rgb ? 3 : 4, GLsizei(texture.Width), GLsizei(texture.Height),
                     0, rgb ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, texture.Pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        std::free(texture.Pixels);
        glDeleteTextures(1, &name);
    }
    SetThroughput(state, bits);
}

// A new buffer of size bytes the way a program best gets one to fill whole: from malloc, with
// the hint that lets the kernel back it with huge pages (one fault per 2 MiB, not per 4 KiB).
unsigned char *NewBuffer(size_t size)
{
    auto *buffer = static_cast<unsigned char *>(std::malloc(size));
    const uintptr_t page = 4096;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(buffer) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + size) & ~(page - 1);
    if (buffer && end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
    return buffer;
}

// The pixel bytes copied from memory, into a new buffer each time or into the same one.
void CopyPixels(benchmark::State &state, unsigned bits, bool newBuffer)
{
    const Bytes pixels = MakePixels(bits / 8);
    unsigned char *kept = newBuffer ? nullptr : NewBuffer(pixels.size());
    if (kept)
        std::memset(kept, 0, pixels.size());
    for (auto _ : state)
    {
        unsigned char *to = newBuffer ? NewBuffer(pixels.size()) : kept;
        std::memcpy(to, pixels.data(), pixels.size());
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
        if (newBuffer)
            std::free(to);
    }
    std::free(kept);
    SetThroughput(state, bits);
}

// The pixel bytes of a type 2 file read() in one call, after its 18-byte header.
void ReadPixels(benchmark::State &state, std::string path, unsigned bits, bool newBuffer)
{
    const size_t size = size_t(Side) * Side * (bits / 8);
    unsigned char *kept = newBuffer ? nullptr : NewBuffer(size);
    if (kept)
        std::memset(kept, 0, size);
    for (auto _ : state)
    {
        unsigned char *to = newBuffer ? NewBuffer(size) : kept;
        const int file = open(path.c_str(), O_RDONLY);
        if (file < 0 || pread(file, to, size, 18) != ssize_t(size))
            state.SkipWithError("read failed");
        close(file);
        benchmark::DoNotOptimize(to);
        if (newBuffer)
            std::free(to);
    }
    std::free(kept);
    SetThroughput(state, bits);
}

void PrintRatios(const GoalReporter &report, const std::string &ours, const std::string &theirs,
                 const std::vector<std::string> &cases)
{
    for (const std::string &name : cases)
        PrintFigure(ours + " " + name + " / " + theirs,
                    report.Ratio(ours + "/" + name, theirs + "/" + name));
}

void PrintGoals(const GoalReporter &report)
{
    PrintGoalHeading("TGA loading against the plain limits (CPU time ratios)");
    for (const char *bits : {"24", "32"})
    {
        const std::string plain = std::string("type2-") + bits;
        const std::string rle = std::string("type10-") + bits;
        PrintGoal("LoadTGA " + plain + " / memcpy into a new buffer",
                  report.Ratio("LoadTGA/" + plain, std::string("memcpy-new/") + bits), 1.5);
        PrintGoal("LoadTGA " + plain + " / read() into a new buffer",
                  report.Ratio("LoadTGA/" + plain, std::string("read-new/") + bits), 1.2);
        PrintGoal("LoadTGA " + rle + " / memcpy into a new buffer",
                  report.Ratio("LoadTGA/" + rle, std::string("memcpy-new/") + bits), 2);
        PrintFigure("LoadTGA " + plain + " / memcpy into a kept buffer",
                    report.Ratio("LoadTGA/" + plain, std::string("memcpy-kept/") + bits));
        PrintFigure("LoadTGA " + plain + " / read() into a kept buffer",
                    report.Ratio("LoadTGA/" + plain, std::string("read-kept/") + bits));
        PrintFigure("LoadTGA " + rle + " / memcpy into a kept buffer",
                    report.Ratio("LoadTGA/" + rle, std::string("memcpy-kept/") + bits));
    }
}

void Quiet(const char *, const char *) {}
} // namespace

int main(int argc, char **argv)
{
    SetMessageBoxHandler(Quiet);
    benchmark::Initialize(&argc, argv);
    OffscreenContext context(16, 16);
    if (!context.IsCurrent())
        return 1;
    std::vector<std::string> cases, paths, pictures;
    for (unsigned char type : {2, 10})
        for (unsigned bits : {24u, 32u})
        {
            const std::string name = "type" + std::to_string(type) + "-" + std::to_string(bits);
            const std::string path = WriteFile(type, bits);
            cases.push_back(name);
            paths.push_back(path);
            benchmark::RegisterBenchmark(("LoadTGA/" + name).c_str(), LoadWithEngine, path, bits)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("stb_image/" + name).c_str(), LoadWithStb, path, bits)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("LoadGLTexture/" + name).c_str(), TextureWithEngine, path,
                                         bits)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("LoadTGA+upload/" + name).c_str(), TextureThroughLoadTga,
                                         path, bits)
                ->Unit(benchmark::kMillisecond);
            if (type != 2)
                continue;
            const std::string b = std::to_string(bits);
            for (bool newBuffer : {true, false})
            {
                const std::string kind = newBuffer ? "-new/" : "-kept/";
                benchmark::RegisterBenchmark(("memcpy" + kind + b).c_str(), CopyPixels, bits,
                                             newBuffer)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("read" + kind + b).c_str(), ReadPixels, path, bits,
                                             newBuffer)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    for (const std::string format : {"png", "jpg"})
    {
        const std::string path = WritePicture(format);
        const std::string name = format + "-2048";
        pictures.push_back(name);
        paths.push_back(path);
        benchmark::RegisterBenchmark(("stb_image/" + name).c_str(), DecodeWithStb, path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DecodeImageFile/" + name).c_str(), DecodeWithEngine, path,
                                     false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("DecodeImageFile+upright/" + name).c_str(), DecodeWithEngine,
                                     path, true)
            ->Unit(benchmark::kMillisecond);
    }
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoals(reporter);
    PrintGoalHeading("beside stb_image and the TGA-only texture path (CPU time ratios)");
    PrintRatios(reporter, "LoadTGA", "stb_image", cases);
    PrintRatios(reporter, "DecodeImageFile", "stb_image", pictures);
    PrintRatios(reporter, "DecodeImageFile+upright", "stb_image", pictures);
    PrintRatios(reporter, "LoadGLTexture", "LoadTGA+upload", cases);
    for (const std::string &path : paths)
        std::remove(path.c_str());
    benchmark::Shutdown();
    return 0;
}
