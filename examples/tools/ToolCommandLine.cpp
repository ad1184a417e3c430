// The asset tools' shared command-line steps.
#include "ToolCommandLine.h"

#include <cstdio>
#include <cstdlib>

int UsageError(const char *program, const std::string &message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program, message.c_str(), program);
    return 2;
}

bool ParseCount(const char *text, int low, int high, int &value)
{
    char *end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // Text without digits leaves end at text, and 12x leaves it at the x. On refusal value keeps
    // what the caller had in it.
    if (end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = int(parsed);
    return true;
}
