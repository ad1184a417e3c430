// Request encoding.
#include <protocol/ClientMessages.h>

#include <protocol/Message.h>

namespace protocol
{
namespace
{
std::string Request(MessageType type, std::string_view fields = {})
{
    return Compose(FROM_CLIENT, type, fields);
}
} // namespace

std::string EncodeEstablishConnection(std::string_view name)
{
    return Request(ESTABLISH_CONNECTION, name);
}

std::string EncodeUserList()
{
    return Request(USER_LIST);
}

std::string EncodeGameList()
{
    return Request(GAME_LIST);
}

std::string EncodeJoinGame(int gameSlot)
{
    // Slot 3 gives the bytes 1, 6, 3. Slot 0 loses its last byte and gives 1, 6, which
    // DecodeGameSlot still reads as 0.
    return WithoutTrailingZeros(Request(JOIN_GAME, std::string(1, RawByte(gameSlot))));
}

std::string EncodeReady(std::string_view playerText)
{
    return Request(READY, playerText);
}

std::string EncodeLeaveGame(int gameSlot)
{
    return WithoutTrailingZeros(Request(LEAVE_GAME, std::string(1, RawByte(gameSlot))));
}

std::string EncodeChat(std::string_view text)
{
    return Request(CHAT, text);
}

std::string EncodeQuit()
{
    return Request(QUIT);
}

std::string EncodeCreateGame(std::string_view gameName, std::string_view mapName, int capacity)
{
    std::string fields(1, RawByte(capacity - 1));
    // The decoder ends the game name at the first line feed, so the name must not hold one.
    fields.append(gameName).append("\n").append(mapName);
    return Request(CREATE_GAME, fields);
}

std::string EncodeDamage(int targetId, int amount)
{
    // Adding 1 keeps the byte for user 0 from being a zero in front of the amount. Target 2 with
    // amount 20 is sent as 3, 20.
    return WithoutTrailingZeros(
        Request(DAMAGE, std::string{RawByte(targetId + 1), RawByte(amount)}));
}

int DecodeGameSlot(std::string_view message)
{
    return ByteAt(message, 2);
}

std::optional<CreateGameRequest> DecodeCreateGame(std::string_view message)
{
    if (message.size() <= 3)
        return std::nullopt;
    // The search skips the capacity byte, which is itself a line feed (10) for capacity 11.
    const std::size_t lineFeed = message.find('\n', 3);
    if (lineFeed == std::string_view::npos)
        return std::nullopt;
    // Later line feeds stay in the map name.
    return CreateGameRequest{ByteAt(message, 2) + 1, std::string(message.substr(3, lineFeed - 3)),
                             std::string(message.substr(lineFeed + 1))};
}

DamageReport DecodeDamage(std::string_view message)
{
    // Missing bytes read as 0, so a bare header gives target -1 and amount 0. Bytes are signed:
    // 200 reads as -56.
    return DamageReport{ByteAt(message, 2) - 1, ByteAt(message, 3)};
}
} // namespace protocol
