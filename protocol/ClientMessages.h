// The messages a client sends, unframed (no terminator). A raw byte field takes the low 8 bits
// of its value. A trailing raw byte of 0 is left out because the terminator stands for it
// (JOIN_GAME for game 0 is the header alone); a zero byte anywhere else makes the message
// unframeable, and the frame writer refuses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace protocol
{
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

// The fields of a request as the server reads them, from the same bytes the encoders write.
struct CreateGameRequest
{
    int capacity;
    std::string name;
    std::string mapName;
};
struct DamageReport
{
    int targetId;
    int amount;
};
// JOIN_GAME's and LEAVE_GAME's game slot.
int DecodeGameSlot(std::string_view message);
// None without the line feed that ends the game name.
std::optional<CreateGameRequest> DecodeCreateGame(std::string_view message);
DamageReport DecodeDamage(std::string_view message);
} // namespace protocol
