// The wire vocabulary of the lobby's TCP messages: a message is its bytes up to a terminating
// zero, starting with a category byte and a type byte.
#pragma once

#include <string>

enum MessageCategory : char
{
    FROM_CLIENT = 1,
    FROM_SERVER = 2,
};

enum MessageType : char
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
inline int ByteAt(const std::string &message, std::size_t i)
{
    return i < message.size() ? static_cast<signed char>(message[i]) : 0;
}

// The two header bytes of a message the server composes.
inline std::string ServerMessage(MessageType type)
{
    return std::string{FROM_SERVER, type};
}
