// The messages the server sends, unframed (no terminator). Decimal fields stand unseparated
// before the text that follows them; raw byte fields follow the trailing-zero rule of Message.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace protocol
{
std::string ReconnectPortMessage(int port, int id);
// The header of a list, then one entry per user or game.
std::string UserListHeaderMessage();
std::string UserListEntryMessage(int id, std::string_view name,
                                 const std::optional<std::string> &playerText);
std::string GameListHeaderMessage();
std::string GameListEntryMessage(int slot, std::string_view name);
std::string JoinAcceptedMessage(int capacity);
std::string JoinRefusedMessage();
std::string GameStartMessage(std::string_view mapName);
std::string PlayerInfoMessage(int id, std::string_view name, std::string_view playerText,
                              int udpPort);
// The target's id and its health now; the health goes as its low 8 bits.
std::string DamageMessage(int targetId, int health);
} // namespace protocol
