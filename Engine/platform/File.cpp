#include <Engine/platform/File.h>

#if defined(_WIN32)
std::FILE *OpenFile(const char *path, const char *mode)
{
    return std::fopen(path, mode);
}
#else
#include <algorithm>
#include <string>

std::FILE *OpenFile(const char *path, const char *mode)
{
    std::FILE *file = std::fopen(path, mode);
    if (file || !path)
        return file;
    std::string posixPath(path);
    if (posixPath.find('\\') == std::string::npos)
        return nullptr;
    std::replace(posixPath.begin(), posixPath.end(), '\\', '/');
    return std::fopen(posixPath.c_str(), mode);
}
#endif
