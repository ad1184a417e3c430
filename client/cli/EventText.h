// How lobby-client shows what the server sends: one line per message, starting with a fixed
// word, so that a person can read it and a script can match it.
#pragma once

#include "client/Messages.h"

#include <map>
#include <string>

namespace lobby::cli
{

// Where a line can say more than the message itself.
struct EventContext
{
    const std::map<int, std::string> *names = nullptr; // user id -> name, as far as known
    int joinSlot = -1; // the game that a join reply answers, -1 when not known
};

std::string EventLine(const Event &event, const EventContext &context);

// Bytes as two hexadecimal digits each, separated by blanks.
std::string Hex(std::string_view bytes);

} // namespace lobby::cli
