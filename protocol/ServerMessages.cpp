// The server's messages, byte for byte.
#include <protocol/ServerMessages.h>

#include <protocol/Message.h>

namespace protocol
{
namespace
{
std::string Reply(MessageType type, std::string_view fields = {})
{
    return Compose(FROM_SERVER, type, fields);
}
} // namespace

std::string ReconnectPortMessage(int port, int id)
{
    // Port 5557 and id 1 become "55571". With no separator, the client relies on a four-digit port
    // and a one-digit id.
    return Reply(RECONNECT_PORT, std::to_string(port) + std::to_string(id));
}

std::string UserListHeaderMessage()
{
    return Reply(USER_LIST);
}

std::string UserListEntryMessage(int id, std::string_view name,
                                 const std::optional<std::string> &playerText)
{
    std::string entry = Reply(USER_LIST, std::to_string(id)).append(name);
    // A text that is present but empty still adds the line feed, which is how the client tells it
    // from none.
    if (playerText)
        entry.append("\n").append(*playerText);
    return entry;
}

std::string GameListHeaderMessage()
{
    return Reply(GAME_LIST);
}

std::string GameListEntryMessage(int slot, std::string_view name)
{
    return Reply(GAME_LIST, std::to_string(slot)).append(name);
}

std::string JoinAcceptedMessage(int capacity)
{
    // Capacity 4 is sent as 'y', 4. Capacity 0 leaves 'y' alone, which ParseJoinGame reads back as
    // 0.
    return WithoutTrailingZeros(Reply(JOIN_GAME, std::string{'y', RawByte(capacity)}));
}

std::string JoinRefusedMessage()
{
    return Reply(JOIN_GAME, "n");
}

std::string GameStartMessage(std::string_view mapName)
{
    return Reply(GAME_START, mapName);
}

std::string PlayerInfoMessage(int id, std::string_view name, std::string_view playerText,
                              int udpPort)
{
    // The port comes last so that the client can find it after the final line feed, whatever the
    // player text holds. The name must not hold a line feed.
    return Reply(PLAYER_INFO, std::to_string(id))
        .append(name)
        .append("\n")
        .append(playerText)
        .append("\n")
        .append(std::to_string(udpPort));
}

std::string DamageMessage(int targetId, int health)
{
    // Target 2 with health -20 is sent as 3, 236. Health 0 is left out and read back as 0, while
    // the added 1 keeps user 0 from being a zero byte.
    return WithoutTrailingZeros(Reply(DAMAGE, std::string{RawByte(targetId + 1), RawByte(health)}));
}
} // namespace protocol
