// The console lines.
#include "Console.h"

#include <cstdarg>
#include <cstdio>

namespace arena
{

std::string Printable(std::string_view text)
{
    std::string shown;
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && byte != '\\')
        {
            shown += c;
            continue;
        }
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        shown += escape;
    }
    return shown;
}

void Say(const char *format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("arena: ", stdout);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace arena
