// The number readers of the example programs' command lines.
#include "ArgumentValues.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int MaxPictureSize = 8192;
}

// Refuses empty text, trailing characters and numbers outside lo to hi, and writes value only on
// success. errno is cleared first because strtol sets it on overflow but never resets it.
bool ParseInt(const char *text, int lo, int hi, int &value)
{
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || parsed < lo || parsed > hi)
        return false;
    value = int(parsed);
    return true;
}

bool ParseSize(const char *text, int &width, int &height)
{
    const char *x = std::strchr(text, 'x');
    if (!x)
        return false;
    // For 640x480 the two parts are "640" and "480"; in 1x2x3 the second is "2x3", which ParseInt
    // refuses.
    const std::string w(text, x);
    return ParseInt(w.c_str(), 1, MaxPictureSize, width) &&
           ParseInt(x + 1, 1, MaxPictureSize, height);
}
