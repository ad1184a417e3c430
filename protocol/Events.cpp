// Server-message parsing. Decimal fields are unseparated from the text that follows them, so ids
// are read as one digit and ports as four.
#include <protocol/Events.h>

#include <protocol/Message.h>

#include <cctype>
#include <cstdint>

namespace protocol
{
namespace
{
bool IsDigit(char c)
{
    // isdigit is undefined for negative values other than EOF, which a plain char above 127 can
    // be.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::optional<int> Decimal(std::string_view digits)
{
    // Nine digits reach at most 999999999, which fits a 32-bit int; ten could overflow it.
    if (digits.empty() || digits.size() > 9)
    {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : digits)
    {
        if (!IsDigit(c))
        {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<Event> ParseReconnectPort(std::string_view fields)
{
    const std::optional<int> port = Decimal(fields.substr(0, 4));
    // "55571" gives port 5557 and id 1. The size test rejects extra text and also guards
    // substr(4), which throws when fewer than four characters are there.
    const std::optional<int> id = fields.size() == 5 ? Decimal(fields.substr(4)) : std::nullopt;
    if (!port || !id)
    {
        return std::nullopt;
    }
    return ReconnectPort{*port, *id};
}

std::optional<Event> ParseUserList(std::string_view fields)
{
    if (fields.empty())
    {
        // A message with no fields announces the list; each entry comes as a message of its own.
        return UserListHeader{};
    }
    if (!IsDigit(fields[0]))
    {
        return std::nullopt;
    }
    UserListEntry entry{fields[0] - '0', {}, std::nullopt};
    const std::string_view rest = fields.substr(1);
    const std::size_t lineFeed = rest.find('\n');
    // "3Ann\nhello" gives id 3, name Ann and text hello. Without a line feed, npos makes substr
    // take the whole rest as the name.
    entry.name = std::string(rest.substr(0, lineFeed));
    if (lineFeed != std::string_view::npos)
    {
        // A line feed with nothing after it gives an empty text, which differs from no text at
        // all.
        entry.playerText = std::string(rest.substr(lineFeed + 1));
    }
    return entry;
}

std::optional<Event> ParseGameList(std::string_view fields)
{
    if (fields.empty())
    {
        return GameListHeader{};
    }
    if (!IsDigit(fields[0]))
    {
        return std::nullopt;
    }
    // Only the first digit is the slot, so "42nd" is slot 4 with the name "2nd".
    return GameListEntry{fields[0] - '0', std::string(fields.substr(1))};
}

std::optional<Event> ParseJoinGame(std::string_view fields)
{
    if (fields == "n")
    {
        return JoinRefused{};
    }
    if (fields.empty() || fields[0] != 'y' || fields.size() > 2)
    {
        return std::nullopt;
    }
    // A capacity whose low 8 bits are 0 arrives as the terminator.
    return JoinAccepted{fields.size() == 2 ? static_cast<std::uint8_t>(fields[1]) : 0};
}

// The player text may itself hold line feeds; the name ends at the first, the port follows the
// last.
std::optional<Event> ParsePlayerInfo(std::string_view fields)
{
    const std::size_t first = fields.find('\n');
    const std::size_t last = fields.rfind('\n');
    // first == last means a single line feed, so either the text or the port is missing.
    if (fields.empty() || !IsDigit(fields[0]) || first == std::string_view::npos || first == last)
    {
        return std::nullopt;
    }
    // Decimal takes one to nine digits here, so the port is not held to four.
    const std::optional<int> udpPort = Decimal(fields.substr(last + 1));
    if (!udpPort)
    {
        return std::nullopt;
    }
    // "2Bob\nhi\n5569" has its line feeds at 4 and 7, so the name is 3 characters from 1, the text
    // 2 from 5, and the port follows.
    return PlayerInfo{fields[0] - '0', std::string(fields.substr(1, first - 1)),
                      std::string(fields.substr(first + 1, last - first - 1)), *udpPort};
}

// Takes the whole message, because ByteAt counts from the header. Short messages are valid: 2, 18,
// 3 means target 2 with health 0, whose byte was left out.
std::optional<Event> ParseDamage(std::string_view message)
{
    if (message.size() > 4)
    {
        return std::nullopt;
    }
    return Damage{ByteAt(message, 2) - 1, ByteAt(message, 3)};
}

std::optional<Event> ParseServerMessage(std::string_view message)
{
    // The caller has checked that both header bytes are there; without them substr would throw and
    // message[1] would read past the end.
    const std::string_view fields = message.substr(2);
    switch (static_cast<std::uint8_t>(message[1]))
    {
    case RECONNECT_PORT:
        return ParseReconnectPort(fields);
    case USER_LIST:
        return ParseUserList(fields);
    case GAME_LIST:
        return ParseGameList(fields);
    case JOIN_GAME:
        return ParseJoinGame(fields);
    case GAME_START:
        return GameStart{std::string(fields)};
    case PLAYER_INFO:
        return ParsePlayerInfo(fields);
    case DAMAGE:
        return ParseDamage(message);
    default:
        return std::nullopt;
    }
}

} // namespace

Event ParseEvent(std::string_view message)
{
    // Chat carries the client category even when a client receives it, so it is tested before the
    // server branch, which would not match it.
    if (message.size() >= 2 && Is(message, FROM_CLIENT, CHAT))
    {
        return Chat{std::string(message.substr(2))};
    }
    if (message.size() >= 2 && message[0] == static_cast<char>(FROM_SERVER))
    {
        // A malformed or unlisted server message yields no event and falls through to Unknown with
        // its bytes intact.
        if (std::optional<Event> event = ParseServerMessage(message))
        {
            return *std::move(event);
        }
    }
    return Unknown{std::string(message)};
}

} // namespace protocol
