// The vocabulary of the lobby's TCP messages: a message is its bytes up to a terminating zero,
// starting with a category byte and a type byte; and the readers and writers of its raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace protocol
{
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

// Byte i of a message as a signed value. Past the end it reads as 0, as the terminator (and
// anything a short message left out) would.
inline int ByteAt(std::string_view message, std::size_t i)
{
    return i < message.size() ? static_cast<std::int8_t>(message[i]) : 0;
}

// A raw byte field: the low 8 bits of the value.
inline char RawByte(int value)
{
    return static_cast<char>(static_cast<std::uint8_t>(value & 0xFF));
}

// The two header bytes and the fields of a message.
inline std::string Compose(MessageCategory category, MessageType type, std::string_view fields = {})
{
    return std::string{static_cast<char>(category), static_cast<char>(type)}.append(fields);
}

// Whether a message is of this category and type.
inline bool Is(std::string_view message, MessageCategory category, MessageType type)
{
    return ByteAt(message, 0) == category && ByteAt(message, 1) == type;
}

// The terminator reads as a 0 byte, so trailing 0 raw bytes after the header need not (and
// cannot) be sent: they are left out.
std::string WithoutTrailingZeros(std::string message);
} // namespace protocol
