// Fuzzes the TGA readers from memory. Each input with a type-2 or type-10 signature is read
// three times by the reader its type byte names: from a memory file, which can tell how much
// follows; from a stream that cannot seek, for which the readers grow their buffer with the
// data; and from a file in memory with a descriptor, as a file on disk is read. All must agree on
// the result, the message boxes and the pixels; every pixel byte is read, so a short buffer
// shows.
#include <Engine/assets/Texture.h>
#include <Engine/platform/MessageBox.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string shown;

void CaptureBox(const char *text, const char *caption)
{
    shown += std::string(caption) + ": " + text + "\n";
}

struct Result
{
    bool loaded;
    std::string boxes;
    std::vector<unsigned char> pixels;

    bool operator!=(const Result &other) const
    {
        return loaded != other.loaded || boxes != other.boxes || pixels != other.pixels;
    }
};

Result Collect(bool loaded, const CEng_Texture &texture)
{
    Result result{loaded, shown, {}};
    shown.clear();
    if (loaded)
    {
        const size_t size = size_t(texture.Width) * texture.Height * (texture.BitsPerPixel / 8);
        result.pixels.assign(texture.Pixels, texture.Pixels + size);
        std::free(texture.Pixels);
    }
    return result;
}

struct Cursor
{
    const uint8_t *data;
    size_t left;
};

ssize_t ReadCursor(void *cookie, char *buffer, size_t size)
{
    Cursor &cursor = *static_cast<Cursor *>(cookie);
    const size_t n = std::min(size, cursor.left);
    std::copy(cursor.data, cursor.data + n, buffer);
    cursor.data += n;
    cursor.left -= n;
    return ssize_t(n);
}

// The input as a file of its own, in memory but with a descriptor.
FILE *OpenAsFile(const uint8_t *data, size_t size)
{
    const int descriptor = memfd_create("fuzz-tga", 0);
    if (descriptor < 0 || write(descriptor, data, size) != ssize_t(size) ||
        lseek(descriptor, 0, SEEK_SET) != 0)
        std::abort();
    return fdopen(descriptor, "rb");
}

// Skips the 12-byte header as LoadTGA does and hands the stream to the reader the type byte
// names.
Result Load(FILE *stream, unsigned char type)
{
    if (!stream)
        std::abort();
    unsigned char header[12];
    if (std::fread(header, 1, sizeof header, stream) != sizeof header)
        std::abort();
    CEng_Texture texture{};
    char name[] = "fuzz";
    const bool loaded = type == 2 ? LoadUncompressedTGA(&texture, name, stream)
                                  : LoadCompressedTGA(&texture, name, stream);
    return Collect(loaded, texture);
}

// Whether LoadTGA would hand the input on to a reader: a type-2 or type-10 signature.
bool HasSignature(const uint8_t *data, size_t size)
{
    if (size < 12 || (data[2] != 2 && data[2] != 10))
        return false;
    for (size_t i = 0; i < 12; ++i)
        if (i != 2 && data[i] != 0)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const MessageBoxHandler defaultHandler = SetMessageBoxHandler(CaptureBox);
    (void)defaultHandler;
    if (!HasSignature(data, size))
        return 0;
    // A memory file knows its length; the cookie stream has no seek, so it cannot tell.
    const Result known = Load(fmemopen(const_cast<uint8_t *>(data), size, "rb"), data[2]);
    Cursor cursor{data, size};
    const cookie_io_functions_t io{ReadCursor, nullptr, nullptr, nullptr};
    if (Load(fopencookie(&cursor, "rb", io), data[2]) != known)
        std::abort();
    if (Load(OpenAsFile(data, size), data[2]) != known)
        std::abort();
    return 0;
}
