// What the arena tells its user on standard output, one line per event, so that a bot's run
// reads as a log. Names and texts from the network go through protocol::VisibleText, never raw.
#pragma once

#include <protocol/VisibleText.h>

#include <string>
#include <string_view>

namespace arena
{

// Prints "arena: " and the formatted line, then flushes.
void Say(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace arena
