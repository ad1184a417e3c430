// Messages are shown field by field: each is parsed with the protocol's own readers and built
// again with its own writers, texts made visible. A message is trusted to that only when building
// it again from the same fields, texts untouched, gives back its very bytes.
#include <server/LoggedMessage.h>

#include <protocol/ClientMessages.h>
#include <protocol/Events.h>
#include <protocol/Message.h>
#include <protocol/ServerMessages.h>
#include <protocol/VisibleText.h>

#include <initializer_list>
#include <optional>
#include <string_view>

using namespace protocol;

namespace
{
using Show = std::string (*)(std::string_view text);
using Built = std::optional<std::string>;

std::string AsItIs(std::string_view text)
{
    return std::string(text);
}

// A raw byte field is the protocol's own, but ESC or an 8-bit control could still open a
// sequence that the text after it (shown as it is when printable) completes.
bool OpensEscape(int value)
{
    const int byte = value & 0xFF;
    return byte == 0x1b || (byte >= 0x80 && byte < 0xa0);
}

Built Guarded(std::initializer_list<int> rawBytes, std::string built)
{
    for (const int value : rawBytes)
        if (OpensEscape(value))
            return std::nullopt;
    return built;
}

Built RequestShown(std::string_view message, Show show)
{
    const std::string_view fields = message.substr(2);
    switch (ByteAt(message, 1))
    {
    case ESTABLISH_CONNECTION:
        return EncodeEstablishConnection(show(fields));
    case USER_LIST:
        return EncodeUserList();
    case GAME_LIST:
        return EncodeGameList();
    case JOIN_GAME:
        return Guarded({DecodeGameSlot(message)}, EncodeJoinGame(DecodeGameSlot(message)));
    case READY:
        return EncodeReady(show(fields));
    case LEAVE_GAME:
        return Guarded({DecodeGameSlot(message)}, EncodeLeaveGame(DecodeGameSlot(message)));
    case CHAT:
        return EncodeChat(show(fields));
    case QUIT:
        return EncodeQuit();
    case CREATE_GAME:
        if (const std::optional<CreateGameRequest> r = DecodeCreateGame(message))
            return Guarded({r->capacity - 1},
                           EncodeCreateGame(show(r->name), show(r->mapName), r->capacity));
        return std::nullopt;
    case DAMAGE:
    {
        const DamageReport r = DecodeDamage(message);
        return Guarded({r.targetId + 1, r.amount}, EncodeDamage(r.targetId, r.amount));
    }
    default:
        return std::nullopt;
    }
}

// One builder per event, given the event's fields with its texts passed through show.
struct EventShown
{
    Show show;

    Built operator()(const ReconnectPort &e) const { return ReconnectPortMessage(e.port, e.id); }
    Built operator()(const UserListHeader &) const { return UserListHeaderMessage(); }
    Built operator()(const UserListEntry &e) const
    {
        std::optional<std::string> text;
        if (e.playerText)
            text = show(*e.playerText);
        return UserListEntryMessage(e.id, show(e.name), text);
    }
    Built operator()(const GameListHeader &) const { return GameListHeaderMessage(); }
    Built operator()(const GameListEntry &e) const
    {
        return GameListEntryMessage(e.slot, show(e.name));
    }
    Built operator()(const JoinAccepted &e) const
    {
        return Guarded({e.capacity}, JoinAcceptedMessage(e.capacity));
    }
    Built operator()(const JoinRefused &) const { return JoinRefusedMessage(); }
    Built operator()(const GameStart &e) const { return GameStartMessage(show(e.map)); }
    Built operator()(const PlayerInfo &e) const
    {
        return PlayerInfoMessage(e.id, show(e.name), show(e.playerText), e.udpPort);
    }
    Built operator()(const Damage &e) const
    {
        return Guarded({e.target + 1, e.health}, DamageMessage(e.target, e.health));
    }
    Built operator()(const Chat &e) const { return EncodeChat(show(e.text)); }
    Built operator()(const Unknown &) const { return std::nullopt; }
};

Built Shown(std::string_view message, Show show)
{
    if (message.size() < 2)
        return std::nullopt;
    if (ByteAt(message, 0) == FROM_CLIENT)
        return RequestShown(message, show);
    return std::visit(EventShown{show}, ParseEvent(message));
}

bool IsKnownType(int type)
{
    switch (type)
    {
    case ESTABLISH_CONNECTION:
    case RECONNECT_PORT:
    case USER_LIST:
    case GAME_LIST:
    case JOIN_GAME:
    case READY:
    case LEAVE_GAME:
    case CHAT:
    case QUIT:
    case CREATE_GAME:
    case GAME_START:
    case PLAYER_INFO:
    case DAMAGE:
        return true;
    default:
        return false;
    }
}

// How many bytes of a message that does not parse stay as they are: a known header.
std::size_t KnownHeader(std::string_view message)
{
    const int category = ByteAt(message, 0);
    const bool known = message.size() >= 2 &&
                       (category == FROM_CLIENT || category == FROM_SERVER) &&
                       IsKnownType(ByteAt(message, 1));
    return known ? 2 : 0;
}
} // namespace

std::string LoggedMessage(const std::string &message)
{
    const Built same = Shown(message, AsItIs);
    if (same && *same == message)
        return *Shown(message, VisibleText);
    const std::size_t kept = KnownHeader(message);
    return message.substr(0, kept) + VisibleText(std::string_view(message).substr(kept));
}
