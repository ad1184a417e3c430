#include <Engine/platform/File.h>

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
