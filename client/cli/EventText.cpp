// The text of each server message. The server names no sender in a chat message; lobby-client
// puts "name: " before the text it sends, so chat from another lobby-client reads as
// "chat bob: hello", and chat from any other client shows its text as it came.
#include "client/cli/EventText.h"

#include <variant>

namespace lobby::cli
{
namespace
{

template <typename... Handlers> struct Overloaded : Handlers...
{
    using Handlers::operator()...;
};
template <typename... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::string Who(int id, const EventContext &context)
{
    std::string who = "user " + std::to_string(id);
    if (context.names != nullptr)
    {
        const auto known = context.names->find(id);
        if (known != context.names->end())
        {
            who += " (" + known->second + ")";
        }
    }
    return who;
}

std::string Game(const EventContext &context)
{
    return context.joinSlot >= 0 ? "game " + std::to_string(context.joinSlot) : "a game";
}

} // namespace

std::string Hex(std::string_view bytes)
{
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty())
        {
            text.push_back(' ');
        }
        text.push_back(Digits[byte >> 4]);
        text.push_back(Digits[byte & 0x0F]);
    }
    return text;
}

std::string EventLine(const Event &event, const EventContext &context)
{
    return std::visit(
        Overloaded{
            [](const ReconnectPort &port) {
                return "port " + std::to_string(port.port) + " for user " + std::to_string(port.id);
            },
            [](const UserListHeader &) { return std::string("users in your game:"); },
            [](const UserListEntry &entry)
            {
                std::string line = "user " + std::to_string(entry.id) + " " + entry.name;
                if (entry.playerText)
                {
                    line += entry.playerText->empty() ? " (ready)"
                                                      : " (ready: " + *entry.playerText + ")";
                }
                return line;
            },
            [](const GameListHeader &) { return std::string("games:"); },
            [](const GameListEntry &entry)
            { return "game " + std::to_string(entry.slot) + " " + entry.name; },
            [&](const JoinAccepted &accepted) {
                return "joined " + Game(context) + ", for " + std::to_string(accepted.capacity) +
                       " players";
            },
            [&](const JoinRefused &) { return "join refused: " + Game(context); },
            [](const GameStart &start) { return "game started on map " + start.map; },
            [](const PlayerInfo &player)
            {
                std::string line = "player " + std::to_string(player.id) + " " + player.name;
                if (!player.playerText.empty())
                {
                    line += " (" + player.playerText + ")";
                }
                return line + " on udp port " + std::to_string(player.udpPort);
            },
            // The wire carries the low 8 bits of the health only, so the line does not guess
            // whether the player is out: a player healed past 127 reads as negative.
            [&](const Damage &damage)
            {
                return "damage: " + Who(damage.target, context) + " has health " +
                       std::to_string(damage.health);
            },
            [](const Chat &chat) { return "chat " + chat.text; },
            [](const Unknown &unknown) { return "unknown message: " + Hex(unknown.bytes); },
        },
        event);
}

} // namespace lobby::cli
