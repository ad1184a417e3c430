// How lobby-client shows what comes from the network: every name, chat, map and player text is
// made visible (a control character or escape sequence never reaches the terminal as such), and
// each line starts with a fixed word, so that a person can read it and a script can match it.
#pragma once

#include "client/Messages.h"
#include "client/cli/OwnGame.h"

#include <string>
#include <string_view>

namespace lobby::cli
{

// "user 1 (bob)", or "user 1" when the name is not known.
std::string UserLabel(int id, const std::string *name);
// "chat bob: hello"
std::string ChatLine(const Chat &chat);
// "player 1 bob (blue tank) on udp port 5568"
std::string PlayerLine(const PlayerInfo &player);
// "user 1 bob (ready: blue tank), health 70"
std::string PlayerListLine(int id, const Player &player);
// "game 0 duel"
std::string GameLine(const GameListEntry &entry);
// Any message that lobby-client does not expect where it came, in hex.
std::string MessageLine(const Event &event);
// Text from the network, made visible.
std::string Shown(std::string_view text);

// Bytes as two hexadecimal digits each, separated by blanks.
std::string Hex(std::string_view bytes);

} // namespace lobby::cli
