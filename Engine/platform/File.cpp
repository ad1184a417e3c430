#include <Engine/platform/File.h>

#include <Engine/platform/MappedMemory.h>

#include <new>

#if defined(_WIN32)
std::FILE *OpenFile(const char *path, const char *mode)
{
    return std::fopen(path, mode);
}
#else
#include <cstdlib>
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
} // namespace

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
        // The mapping outlives the stream.
        view = new (std::nothrow) FileView(file, std::size_t(length));
        if (view && view->Data())
            data = view->Data();
        else if ((bytes = new (std::nothrow) unsigned char[std::size_t(length)]) != nullptr &&
                 std::fread(bytes, 1, std::size_t(length), file) == std::size_t(length))
            data = bytes;
    }
    std::fclose(file);
    size = data ? std::size_t(length) : 0;
}

WholeFile::~WholeFile()
{
    delete view;
    delete[] bytes;
}
