#include <Engine/platform/File.h>

#include <Engine/platform/LargeBuffer.h>

#include <cstdlib>

#if defined(_WIN32)
std::FILE *OpenFile(const char *path, const char *mode)
{
    return std::fopen(path, mode);
}
#else
#include <cstring>

// Plain C buffers: standard-library templates instantiated here would be exported with
// default visibility from the shared library.
std::FILE *OpenFile(const char *path, const char *mode)
{
    std::FILE *file = std::fopen(path, mode);
    if (file || !path || !std::strchr(path, '\\'))
        return file;
    const std::size_t length = std::strlen(path);
    char *posixPath = static_cast<char *>(std::malloc(length + 1));
    if (!posixPath)
        return nullptr;
    for (std::size_t i = 0; i <= length; ++i)
        posixPath[i] = path[i] == '\\' ? '/' : path[i];
    file = std::fopen(posixPath, mode);
    std::free(posixPath);
    return file;
}
#endif

namespace
{
// No model comes near this. A larger size is refused before anything is allocated for it; it
// is also what a directory opened as a file reports for its size on some systems.
constexpr long LargestFile = 1L << 30;

// One fread of a large block goes straight from the file into the buffer. The buffer is never
// null for 0 bytes, so an empty file reads as empty rather than as unreadable.
unsigned char *ReadNext(std::FILE *file, std::size_t length, std::size_t &got)
{
    auto *bytes = static_cast<unsigned char *>(AllocateForWriting(length > 0 ? length : 1));
    got = bytes ? std::fread(bytes, 1, length, file) : 0;
    return bytes;
}
} // namespace

StreamBytes::StreamBytes(std::FILE *file, std::size_t length)
{
    bytes = ReadNext(file, length, size);
}

StreamBytes::~StreamBytes()
{
    std::free(bytes);
}

WholeFile::WholeFile(const char *path)
{
    std::FILE *file = path ? OpenFile(path, "rb") : nullptr;
    if (!file)
        return;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    if (length >= 0 && length <= LargestFile && std::fseek(file, 0, SEEK_SET) == 0)
    {
        bytes = ReadNext(file, std::size_t(length), size);
        if (size != std::size_t(length))
        {
            std::free(bytes);
            bytes = nullptr;
            size = 0;
        }
    }
    std::fclose(file);
}

WholeFile::~WholeFile()
{
    std::free(bytes);
}
