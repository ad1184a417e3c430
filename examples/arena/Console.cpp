// The console lines.
#include "Console.h"

#include <cstdarg>
#include <cstdio>

namespace arena
{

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
