// The text of what the server sends. The server names no sender in a chat message; lobby-client
// puts "name: " before the text it sends, so chat from another lobby-client reads as
// "chat bob: hello", and chat from any other client shows its text as it came.
#include "client/cli/EventText.h"

#include <protocol/VisibleText.h>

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

} // namespace

std::string Shown(std::string_view text)
{
    return protocol::VisibleText(text);
}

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

std::string UserLabel(int id, const std::string *name)
{
    std::string label = "user " + std::to_string(id);
    return name == nullptr ? label : label + " (" + Shown(*name) + ")";
}

std::string ChatLine(const Chat &chat)
{
    return "chat " + Shown(chat.text);
}

std::string PlayerLine(const PlayerInfo &player)
{
    std::string line = "player " + std::to_string(player.id) + " " + Shown(player.name);
    if (!player.playerText.empty())
    {
        line += " (" + Shown(player.playerText) + ")";
    }
    return line + " on udp port " + std::to_string(player.udpPort);
}

std::string PlayerListLine(int id, const Player &player)
{
    std::string line = "user " + std::to_string(id) + " " + Shown(player.name);
    if (player.readyText)
    {
        line +=
            player.readyText->empty() ? " (ready)" : " (ready: " + Shown(*player.readyText) + ")";
    }
    return line + ", health " + std::to_string(player.health);
}

std::string GameLine(const GameListEntry &entry)
{
    return "game " + std::to_string(entry.slot) + " " + Shown(entry.name);
}

std::string MessageLine(const Event &event)
{
    return std::visit(
        Overloaded{
            [](const Unknown &unknown) { return "unknown message: " + Hex(unknown.bytes); },
            [](const UserListEntry &entry)
            { return "user " + std::to_string(entry.id) + " " + Shown(entry.name); },
            [](const GameListEntry &entry) { return GameLine(entry); },
            [](const auto &) { return std::string("unexpected message from the server"); },
        },
        event);
}

} // namespace lobby::cli
