// The lobby's messages from the client's side: the encoding of every request and the parsing of
// every server message into a typed event. Messages here are unframed (no terminator).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lobby
{

constexpr int SetupPort = 5555;
constexpr int TcpPortBase = 5557;
constexpr int UdpPortBase = 5567;
constexpr std::size_t DatagramSize = 12;
// User ids and game slots are one decimal digit on the wire: 0 to MaxUsers - 1, MaxGames - 1.
constexpr int MaxUsers = 10;
constexpr int MaxGames = 10;
// The longest game or map name the server accepts; it creates no game for a longer one.
constexpr std::size_t MaxGameNameLength = 19;

// Byte 0 of every message.
enum MessageCategory : std::uint8_t
{
    FROM_CLIENT = 1,
    FROM_SERVER = 2,
};

// Byte 1 of every message.
enum MessageType : std::uint8_t
{
    ESTABLISH_CONNECTION = 1,
    RECONNECT_PORT = 3,
    USER_LIST = 4,
    GAME_LIST = 5,
    JOIN_GAME = 6,
    READY = 9,
    LEAVE_GAME = 10,
    CHAT = 13,
    QUIT = 14,
    CREATE_GAME = 15,
    GAME_START = 16,
    PLAYER_INFO = 17,
    DAMAGE = 18,
};

// Requests. A raw byte field takes the low 8 bits of its value. A trailing raw byte of 0 is left
// out because the terminator stands for it (JOIN_GAME for game 0 is the header alone); a zero
// byte anywhere else makes the message unframeable, and Connection::Send refuses it.
std::string EncodeEstablishConnection(std::string_view name);
std::string EncodeUserList();
std::string EncodeGameList();
std::string EncodeJoinGame(int gameSlot);
std::string EncodeReady(std::string_view playerText);
std::string EncodeLeaveGame(int gameSlot);
std::string EncodeChat(std::string_view text);
std::string EncodeQuit();
// The wire carries capacity - 1, so a capacity of 1 (byte 0) cannot be sent with a name.
std::string EncodeCreateGame(std::string_view gameName, std::string_view mapName, int capacity);
std::string EncodeDamage(int targetId, int amount);

// Events: one per server message.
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

} // namespace lobby
