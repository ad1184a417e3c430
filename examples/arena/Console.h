// What the arena tells its user on standard output, one line per event, so that a bot's run
// reads as a log. Names and texts from the network are shown through Printable, never raw.
#pragma once

#include <string>
#include <string_view>

namespace arena
{

// The text with every byte outside printable ASCII (and the backslash) written as \xHH, so
// that nobody can send a terminal escape sequence through a name.
std::string Printable(std::string_view text);

// Prints "arena: " and the formatted line, then flushes.
void Say(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace arena
