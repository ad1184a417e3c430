// The server's messages as a client sees them: one typed event per message. Messages here are
// unframed (no terminator).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace protocol
{
struct ReconnectPort
{
    int port;
    int id;
};
struct UserListHeader
{
};
struct UserListEntry
{
    int id;
    std::string name;
    std::optional<std::string> playerText;
};
struct GameListHeader
{
};
struct GameListEntry
{
    int slot;
    std::string name;
};
struct JoinAccepted
{
    int capacity;
};
struct JoinRefused
{
};
struct GameStart
{
    std::string map;
};
struct PlayerInfo
{
    int id;
    std::string name;
    std::string playerText;
    int udpPort;
};
struct Damage
{
    int target; // user id
    int health; // the low 8 bits the server sends, as a signed value (EC is -20)
};
struct Chat
{
    std::string text;
};
// Anything else, kept whole so that a caller can still show or log it.
struct Unknown
{
    std::string bytes;
};

using Event =
    std::variant<ReconnectPort, UserListHeader, UserListEntry, GameListHeader, GameListEntry,
                 JoinAccepted, JoinRefused, GameStart, PlayerInfo, Damage, Chat, Unknown>;

Event ParseEvent(std::string_view message);
} // namespace protocol
