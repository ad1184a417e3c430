// The command loop and the event reader. At the end the client asks to join game slot -1, which
// never exists: the server answers every request of a user in order, so once that refusal is
// back every reply to an earlier command has been shown, and QUIT loses none of them.
#include "client/cli/Session.h"

#include "client/cli/EventText.h"

#include <chrono>
#include <variant>

namespace lobby::cli
{
namespace
{

constexpr int PollMs = 100;   // how often the reader looks whether it is to stop
constexpr int DrainMs = 5000; // for the replies to what was sent before leaving
constexpr int QuitMs = 2000;  // for the server to close the connection after QUIT
constexpr int DrainSlot = -1; // a game slot that never exists

} // namespace

Session::Session(LobbyClient &client, std::string name, Console &console)
    : client_(client), name_(std::move(name)), console_(console)
{
}

Session::~Session()
{
    stop_ = true;
    if (reader_.joinable())
    {
        reader_.join();
    }
}

int Session::Run(std::istream &input)
{
    reader_ = std::thread([this] { ReadEvents(); });
    for (std::string line; std::getline(input, line);)
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        Command command;
        std::string error;
        if (!ParseCommand(line, command, error))
        {
            console_.Line("error: " + error);
            continue;
        }
        if (command.kind == CommandKind::Quit)
        {
            break;
        }
        Execute(command);
    }
    Leave();
    return ExitOk;
}

void Session::Execute(const Command &command)
{
    if (command.kind == CommandKind::Nothing)
    {
        return;
    }
    if (command.kind == CommandKind::Help)
    {
        console_.Text(CommandsHelp());
        return;
    }
    if (Send(command))
    {
        return;
    }
    if (client_.ConnectionLost())
    {
        console_.Fail("lost the connection to the server", ExitConnection);
    }
    console_.Line("error: " + client_.Error());
}

bool Session::Send(const Command &command)
{
    switch (command.kind)
    {
    case CommandKind::Chat:
        return client_.SendChat(name_ + ": " + command.text);
    case CommandKind::Users:
        return client_.RequestUserList();
    case CommandKind::Games:
        return client_.RequestGameList();
    case CommandKind::Create:
        return client_.CreateGame(command.text, command.mapName, command.number);
    case CommandKind::Join:
        return Join(command.number);
    case CommandKind::Leave:
        return client_.LeaveGame(command.number);
    case CommandKind::Ready:
        return client_.Ready(command.text);
    case CommandKind::Damage:
        // The server adds the reported amount to the health.
        return client_.ReportDamage(command.number, -command.amount);
    default:
        return true;
    }
}

bool Session::Join(int slot)
{
    {
        // Noted first: the reply can be back before JoinGame returns.
        std::lock_guard<std::mutex> hold(mutex_);
        pendingJoins_.push_back(slot);
    }
    return client_.JoinGame(slot);
}

void Session::Leave()
{
    if (!Join(DrainSlot))
    {
        console_.Fail("lost the connection to the server", ExitConnection);
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(DrainMs),
                      [this] { return drained_ || readerDone_; });
    leaving_ = true;
    lock.unlock();
    client_.Quit();
    lock.lock();
    changed_.wait_for(lock, std::chrono::milliseconds(QuitMs), [this] { return readerDone_; });
    lock.unlock();
    stop_ = true;
    reader_.join();
}

void Session::ReadEvents()
{
    while (!stop_)
    {
        const EventResult result = client_.NextEvent(PollMs);
        if (result.status == ReadStatus::Message)
        {
            Show(result.event);
        }
        else if (result.status != ReadStatus::Timeout)
        {
            ConnectionEnded(result.status);
            return;
        }
    }
}

void Session::ConnectionEnded(ReadStatus status)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (leaving_)
    {
        readerDone_ = true;
        changed_.notify_all();
        return;
    }
    lock.unlock();
    console_.Fail(status == ReadStatus::TooLong
                      ? "the server sent a message longer than " +
                            std::to_string(MaxServerMessageLength) + " bytes; connection dropped"
                      : "lost the connection to the server",
                  ExitConnection);
}

void Session::Show(const Event &event)
{
    std::lock_guard<std::mutex> hold(mutex_);
    EventContext context{&names_, -1};
    if (std::holds_alternative<JoinAccepted>(event) || std::holds_alternative<JoinRefused>(event))
    {
        if (!pendingJoins_.empty())
        {
            const int slot = pendingJoins_.front();
            pendingJoins_.pop_front();
            if (slot == DrainSlot)
            {
                drained_ = true;
                changed_.notify_all();
                return;
            }
            context.joinSlot = slot;
        }
    }
    // A list names the players of now; a slot's user id may since belong to someone else.
    if (std::holds_alternative<UserListHeader>(event) || std::holds_alternative<GameStart>(event))
    {
        names_.clear();
    }
    if (const auto *entry = std::get_if<UserListEntry>(&event))
    {
        names_[entry->id] = entry->name;
    }
    if (const auto *player = std::get_if<PlayerInfo>(&event))
    {
        names_[player->id] = player->name;
    }
    console_.Line(EventLine(event, context));
}

} // namespace lobby::cli
