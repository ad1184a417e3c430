// The command loop, its answers, and the event readers.
#include "client/cli/Session.h"

#include "client/cli/EventText.h"

#include <algorithm>
#include <chrono>
#include <variant>

namespace lobby::cli
{
namespace
{

// Runs the session: the main thread reads commands and sends requests, a reader thread takes in
// the server's events, and another one game datagrams once they are opened. Replies are matched to
// requests by order alone, so StartRound queues a Round, sends its requests and closes with a join
// that gets refused; TakeReply gathers replies until that refusal and then runs the round's
// finish. mutex_ guards game_ and rounds_; what Show calls, finish included, runs with it held and
// must not lock it. Run ends in Quit, which winds the readers down.
constexpr int PollMs = 100;   // how often a reader looks whether it is to stop
constexpr int ReplyMs = 5000; // for the replies of a round
constexpr int QuitMs = 2000;  // for the server to close the connection after QUIT
constexpr int NoSlot = -1;    // a game slot that never exists: its refusal closes a round
constexpr std::size_t MaxHeard = 20;
constexpr std::size_t MaxHeardName = 40;

// The server lists only the players of the asker's own game, so our own id in a user list is the
// sign that we are in one.
bool Lists(const std::vector<UserListEntry> &users, int id)
{
    return std::any_of(users.begin(), users.end(),
                       [id](const UserListEntry &entry) { return entry.id == id; });
}

const GameListEntry *Find(const std::vector<GameListEntry> &games, int slot)
{
    const auto found =
        std::find_if(games.begin(), games.end(),
                     [slot](const GameListEntry &entry) { return entry.slot == slot; });
    return found == games.end() ? nullptr : &*found;
}

// Merges a fresh user list with what was known. The list decides who is there and who is ready;
// only the health comes from known. An id that now has another name is a different user and starts
// at health 100, and users missing from the list are dropped.
std::map<int, Player> PlayersOf(const std::vector<UserListEntry> &users,
                                const std::map<int, Player> &known)
{
    std::map<int, Player> players;
    for (const UserListEntry &entry : users)
    {
        Player &player = players[entry.id];
        const auto before = known.find(entry.id);
        if (before != known.end() && before->second.name == entry.name)
        {
            player = before->second;
        }
        player.name = entry.name;
        player.readyText = entry.playerText;
    }
    return players;
}

} // namespace

Session::Session(LobbyClient &client, std::string name, Console &console)
    : client_(client), name_(std::move(name)), console_(console)
{
    console_.SetPrompt(game_.Prompt());
}

Session::~Session()
{
    // Destroying a thread that is still joinable would end the program. After Quit the threads are
    // already joined, so this matters when Run was left by an exception.
    stop_ = true;
    for (std::thread *thread : {&reader_, &datagramReader_})
    {
        if (thread->joinable())
        {
            thread->join();
        }
    }
}

int Session::Run(LineEditor *editor, std::istream &input)
{
    reader_ = std::thread([this] { ReadEvents(); });
    std::string line;
    while (editor != nullptr ? editor->ReadLine(line)
                             : static_cast<bool>(std::getline(input, line)))
    {
        // getline keeps the carriage return of a line ending in CR LF, and "/who" with one behind
        // it would match no command.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        Command command;
        std::string error;
        if (!ParseCommand(line, command, error))
        {
            Answer("error: " + error, Tone::Error);
            continue;
        }
        if (command.kind == CommandKind::Quit)
        {
            break;
        }
        Execute(command);
        // Keeps commands in step: in a script, a /ready right after /create finds the game entered
        // once the create's round is done.
        AwaitRounds();
    }
    Quit();
    return ExitOk;
}

void Session::Answer(const std::string &line, Tone tone)
{
    console_.Line(line, tone);
}

// Called with mutex_ held (Leave, Ready) as well as without it (StartRound), so it must not lock
// it. A lost connection ends the process here; any other failure is reported and the session goes
// on.
void Session::Send(const std::string &request)
{
    if (client_.SendMessage(request))
    {
        return;
    }
    if (client_.ConnectionLost())
    {
        console_.Fail("lost the connection to the server", ExitConnection);
    }
    Answer("error: " + client_.Error(), Tone::Error);
}

void Session::Execute(const Command &command)
{
    switch (command.kind)
    {
    case CommandKind::Nothing:
    case CommandKind::Quit:
        return;
    case CommandKind::Help:
        console_.Text(CommandsHelp());
        return;
    case CommandKind::Chat:
        Send(EncodeChat(name_ + ": " + command.text));
        return;
    case CommandKind::Who:
        // The order of these requests is the order of the replies: ShowWho reads the user list at
        // index 0 and the game list at 1.
        StartRound({EncodeUserList(), EncodeGameList()}, 0,
                   [this](const Round &round) { ShowWho(round); });
        return;
    case CommandKind::Games:
        StartRound({EncodeGameList()}, 0, [this](const Round &round) { ShowGames(round); });
        return;
    case CommandKind::Create:
        Create(command);
        return;
    case CommandKind::Join:
        Join(command.number);
        return;
    case CommandKind::Leave:
        Leave(command.number);
        return;
    case CommandKind::Ready:
        Ready(command.text);
        return;
    case CommandKind::Damage:
        // The server adds the reported amount to the health.
        ReportDamage(command.number, -command.amount);
        return;
    case CommandKind::Send:
        SendDatagram(command.text);
        return;
    case CommandKind::Datagrams:
        ShowDatagrams(command.number != 0);
        return;
    }
}

void Session::Create(const Command &command)
{
    {
        // Held only for the check: StartRound takes the lock itself, and one thread must not lock
        // a std::mutex twice.
        std::lock_guard<std::mutex> hold(mutex_);
        if (game_.InGame())
        {
            Answer("error: you are already in " + game_.Label() + "; /leave it first", Tone::Error);
            return;
        }
    }
    // The lists before and after tell which game is new; the user list whether it is ours.
    StartRound({EncodeGameList(), EncodeCreateGame(command.text, command.mapName, command.number),
                EncodeGameList(), EncodeUserList()},
               0, [this, command](const Round &round) { ShowCreated(command, round); });
}

void Session::Join(int slot)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (game_.InGame())
        {
            Answer("error: you are already in " + game_.Label() + "; /leave it first", Tone::Error);
            return;
        }
    }
    StartRound({EncodeJoinGame(slot), EncodeGameList(), EncodeUserList()}, 1,
               [this, slot](const Round &round) { ShowJoined(slot, round); });
}

void Session::Leave(int slot)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (!game_.InGame())
    {
        Answer("error: you are in no game", Tone::Error);
        return;
    }
    if (slot != -1 && slot != game_.slot)
    {
        Answer("error: you are not in game " + std::to_string(slot) + " but in " + game_.Label(),
               Tone::Error);
        return;
    }
    // No round is started: the client takes the leave as done once it is sent. The lock is held
    // throughout, so the reader cannot change game_ between the check and the reset.
    Send(EncodeLeaveGame(game_.slot));
    Answer("left " + game_.Label());
    LeftGame();
}

void Session::Ready(const std::string &text)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (!game_.InGame())
    {
        Answer("error: you are in no game: /create or /join one first", Tone::Error);
        return;
    }
    if (game_.started)
    {
        Answer("error: " + game_.Label() + " has already started", Tone::Error);
        return;
    }
    Send(EncodeReady(text));
    game_.players[client_.Id()].readyText = text;
    Answer("ready in " + game_.Label() + "; it starts once every player is ready");
}

// Damage to a user outside the game brings no reply. The round makes that silence visible: if its
// closing refusal arrives and no Damage for the target came before it, nothing was done. On
// success this prints nothing, since Damaged has already shown the new health.
void Session::ReportDamage(int target, int amount)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!game_.InGame())
        {
            Answer("error: you are in no game", Tone::Error);
            return;
        }
    }
    StartRound({EncodeDamage(target, amount)}, 0,
               [this, target](const Round &round)
               {
                   const bool applied = std::any_of(round.damages.begin(), round.damages.end(),
                                                    [target](const Damage &damage)
                                                    { return damage.target == target; });
                   if (!applied)
                   {
                       Answer("error: no damage done: user " + std::to_string(target) +
                                  " is not a player of your game",
                              Tone::Error);
                   }
               });
}

// A joinable reader doubles as the sign that the port is open, so a second call does nothing. Runs
// on the main thread only, which lets it touch datagramReader_ without a lock.
bool Session::OpenDatagrams()
{
    if (datagramReader_.joinable())
    {
        return true;
    }
    if (!client_.OpenUdp())
    {
        Answer("error: " + client_.Error(), Tone::Error);
        return false;
    }
    datagramReader_ = std::thread([this] { ReadDatagrams(); });
    return true;
}

void Session::SendDatagram(const std::string &bytes)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!game_.started)
        {
            Answer("error: datagrams go once your game has started", Tone::Error);
            return;
        }
    }
    if (!OpenDatagrams())
    {
        return;
    }
    if (!client_.SendDatagram(bytes))
    {
        Answer("error: " + client_.Error(), Tone::Error);
        return;
    }
    Answer("sent datagram " + Hex(bytes));
}

void Session::ShowDatagrams(bool on)
{
    showDatagrams_ = on;
    if (!on)
    {
        Answer("datagrams are no longer shown");
        return;
    }
    bool started = false;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        started = game_.started;
    }
    // Before the start nothing is opened; the wish is kept in showDatagrams_ and the first /send
    // opens the port.
    if (started && !OpenDatagrams())
    {
        return;
    }
    Answer("datagrams are shown as they arrive; the server relays them to you once you have "
           "sent one (/send)");
}

// joins is how many join answers belong to the round itself, ahead of the closing one. finish runs
// later on the reader thread with mutex_ held, so whatever it refers to has to live until then,
// and it must not lock mutex_ or wait for a round. Callers must not hold mutex_ either.
void Session::StartRound(const std::vector<std::string> &requests, int joins,
                         std::function<void(const Round &round)> finish)
{
    {
        // Noted first: the replies can be back before the sends return.
        std::lock_guard<std::mutex> hold(mutex_);
        Round round;
        round.joins = joins;
        round.finish = std::move(finish);
        rounds_.push_back(std::move(round));
    }
    for (const std::string &request : requests)
    {
        Send(request);
    }
    // This relies on the server answering in order: the refusal then comes only after every
    // earlier request has been dealt with, even one that is answered by silence.
    Send(EncodeJoinGame(NoSlot));
}

void Session::AwaitRounds()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once for commands that started no round. After 5000 ms it gives up waiting but
    // leaves the round queued, so late replies still find it.
    changed_.wait_for(lock, std::chrono::milliseconds(ReplyMs),
                      [this] { return rounds_.empty() || readerDone_; });
}

void Session::Quit()
{
    bool drained = false;
    // An empty round: once its refusal is back, the replies to everything sent before have been
    // shown. drained outlives the callback because the reader is joined before this function
    // returns.
    StartRound({}, 0, [&drained](const Round &) { drained = true; });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(ReplyMs),
                      [&] { return drained || readerDone_; });
    // Set before QUIT goes out, so that ConnectionEnded takes the server's closing as the expected
    // end and not as a lost connection.
    leaving_ = true;
    lock.unlock();
    client_.Quit();
    lock.lock();
    changed_.wait_for(lock, std::chrono::milliseconds(QuitMs), [this] { return readerDone_; });
    lock.unlock();
    // Ends the readers after their current poll of up to 100 ms, even if the server did not close
    // in time.
    stop_ = true;
    reader_.join();
    if (datagramReader_.joinable())
    {
        datagramReader_.join();
    }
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

void Session::ReadDatagrams()
{
    while (!stop_)
    {
        std::string datagram;
        const ReadStatus status = client_.ReceiveDatagram(datagram, PollMs);
        if (status == ReadStatus::Closed)
        {
            return;
        }
        if (status == ReadStatus::Message && showDatagrams_)
        {
            console_.Line("datagram " + Hex(datagram), Tone::Notice);
        }
    }
}

void Session::ConnectionEnded(ReadStatus status)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // After QUIT the end is expected, and Quit is waiting to be woken. At any other time the whole
    // process ends, as the main thread may be sitting in a read.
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
    if (!TakeReply(event))
    {
        Notice(event);
    }
    console_.SetPrompt(game_.Prompt());
}

void Session::Notice(const Event &event)
{
    if (const auto *start = std::get_if<GameStart>(&event))
    {
        GameStarted(*start);
    }
    else if (const auto *player = std::get_if<PlayerInfo>(&event))
    {
        PlayerJoinsStart(*player);
    }
    else if (const auto *damage = std::get_if<Damage>(&event))
    {
        Damaged(*damage);
    }
    else if (const auto *chat = std::get_if<Chat>(&event))
    {
        Heard(*chat);
    }
    else
    {
        console_.Line(MessageLine(event));
    }
}

// Replies belong to the oldest outstanding round; entries to the list whose header came last.
bool Session::TakeReply(const Event &event)
{
    // With no round open nothing was asked for, so even a list or a join answer is handled as
    // news.
    if (rounds_.empty())
    {
        return false;
    }
    Round &round = rounds_.front();
    auto lastIs = [&round](MessageType type)
    { return !round.replies.empty() && round.replies.back().type == type; };
    if (std::holds_alternative<UserListHeader>(event))
    {
        // Each header opens a reply of its own, which keeps the two game lists of a create apart.
        round.replies.push_back(Reply{USER_LIST, {}, {}, -1});
        return true;
    }
    if (std::holds_alternative<GameListHeader>(event))
    {
        round.replies.push_back(Reply{GAME_LIST, {}, {}, -1});
        return true;
    }
    if (const auto *entry = std::get_if<UserListEntry>(&event);
        entry != nullptr && lastIs(USER_LIST))
    {
        round.replies.back().users.push_back(*entry);
        return true;
    }
    if (const auto *entry = std::get_if<GameListEntry>(&event);
        entry != nullptr && lastIs(GAME_LIST))
    {
        round.replies.back().games.push_back(*entry);
        return true;
    }
    if (const auto *damage = std::get_if<Damage>(&event))
    {
        // Noted for ReportDamage's check and still passed on, because Damaged has to update and
        // show the health.
        round.damages.push_back(*damage);
        return false; // shown as it comes
    }
    const auto *accepted = std::get_if<JoinAccepted>(&event);
    if (accepted == nullptr && !std::holds_alternative<JoinRefused>(event))
    {
        return false;
    }
    // Join answers are counted, not told apart by content. With joins 1 the first answer is
    // stored, with capacity -1 for a refusal, and the second ends the round; with joins 0 the
    // first one ends it.
    const int joins =
        static_cast<int>(std::count_if(round.replies.begin(), round.replies.end(),
                                       [](const Reply &reply) { return reply.type == JOIN_GAME; }));
    if (joins < round.joins)
    {
        round.replies.push_back(Reply{JOIN_GAME, {}, {}, accepted ? accepted->capacity : -1});
        return true;
    }
    // Moved out first, as pop_front destroys what round refers to.
    const Round complete = std::move(round);
    rounds_.pop_front();
    complete.finish(complete);
    // AwaitRounds and Quit wake here but go on only when Show releases the lock, after finish has
    // updated game_.
    changed_.notify_all();
    return true;
}

void Session::ShowWho(const Round &round)
{
    const std::vector<UserListEntry> &users = round.replies.at(0).users;
    const std::vector<GameListEntry> &games = round.replies.at(1).games;
    if (Lists(users, client_.Id()))
    {
        game_.players = PlayersOf(users, game_.players);
        console_.Line("players of " + game_.Label() + ":");
        for (const auto &[id, player] : game_.players)
        {
            console_.Line(PlayerListLine(id, player));
        }
        return;
    }
    if (game_.InGame())
    {
        console_.Line("you are no longer in " + game_.Label(), Tone::Notice);
        LeftGame();
    }
    console_.Line("you are in the lobby; the server lists the players of your own game only");
    console_.Line("games: " + std::to_string(games.size()) + " (/games lists them)");
    if (!heard_.empty())
    {
        std::string names;
        for (const std::string &name : heard_)
        {
            // Names went through Shown when they were put into heard_, so they are printed as they
            // are.
            names += (names.empty() ? "" : ", ") + name;
        }
        console_.Line("heard in lobby chat: " + names);
    }
}

void Session::ShowGames(const Round &round)
{
    const std::vector<GameListEntry> &games = round.replies.at(0).games;
    if (games.empty())
    {
        console_.Line("no games; /create NAME MAP PLAYERS makes one");
        return;
    }
    console_.Line("games:");
    for (const GameListEntry &entry : games)
    {
        std::string line = GameLine(entry);
        if (entry.slot == game_.slot)
        {
            line += " (yours: ";
            if (!game_.map.empty())
            {
                line += "map " + Shown(game_.map) + ", ";
            }
            line += std::to_string(game_.players.size()) + "/" + std::to_string(game_.capacity) +
                    " players" + (game_.started ? ", started" : "") + ")";
        }
        console_.Line(line);
    }
}

void Session::ShowCreated(const Command &command, const Round &round)
{
    const std::vector<GameListEntry> &before = round.replies.at(0).games;
    const std::vector<GameListEntry> &after = round.replies.at(1).games;
    // A create gets no answer of its own, so finding ourselves listed in a game is the sign that
    // it worked.
    if (!Lists(round.replies.at(2).users, client_.Id()))
    {
        Answer(after.size() >= static_cast<std::size_t>(MaxGames)
                   ? "error: create refused: no free game slot (all " + std::to_string(MaxGames) +
                         " are taken)"
                   : "error: create refused: the server made no game (likely: already in a game, "
                     "a name or map over 19 characters, or no free game slot)",
               Tone::Error);
        return;
    }
    game_ = OwnGame();
    for (const GameListEntry &entry : after)
    {
        // The new game is the one with our name in a slot that was free or held another name
        // before. With "duel" in slot 0 before and in slots 0 and 1 after, slot 0 is passed over
        // and 1 is taken.
        const GameListEntry *earlier = Find(before, entry.slot);
        if (entry.name == command.text && (earlier == nullptr || earlier->name != entry.name))
        {
            game_.slot = entry.slot;
            break;
        }
    }
    game_.name = command.text;
    game_.map = command.mapName;
    game_.capacity = command.number;
    game_.players[client_.Id()].name = name_;
    Answer("created " + game_.Label() + " on map " + Shown(game_.map) + " for " +
           std::to_string(game_.capacity) + " players; others join with /join " +
           std::to_string(game_.slot));
}

void Session::ShowJoined(int slot, const Round &round)
{
    const Reply &join = round.replies.at(0);
    const GameListEntry *listed = Find(round.replies.at(1).games, slot);
    // TakeReply stored -1 for a refusal. The list then tells a game that does not exist from one
    // that cannot be joined.
    if (join.capacity < 0)
    {
        Answer(listed == nullptr ? "error: join refused: there is no game " + std::to_string(slot)
                                 : "error: join refused: game " + std::to_string(slot) + " (" +
                                       Shown(listed->name) +
                                       ") is full, or its players are getting ready or playing",
               Tone::Error);
        return;
    }
    game_ = OwnGame();
    game_.slot = slot;
    game_.name = listed != nullptr ? listed->name : "";
    game_.capacity = join.capacity;
    game_.players = PlayersOf(round.replies.at(2).users, {});
    std::string names;
    for (const auto &[id, player] : game_.players)
    {
        names += (names.empty() ? "" : ", ") + Shown(player.name);
    }
    Answer("joined " + game_.Label() + ", for " + std::to_string(game_.capacity) +
           " players: " + names);
}

void Session::GameStarted(const GameStart &start)
{
    game_.started = true;
    game_.map = start.map;
    game_.players.clear(); // the PLAYER_INFO messages that follow name them all
    console_.Line((game_.InGame() ? game_.Label() : std::string("a game")) + " started on map " +
                      Shown(start.map),
                  Tone::Notice);
}

void Session::PlayerJoinsStart(const PlayerInfo &player)
{
    // Creates the entry anew after GameStarted has emptied the map, which puts the health back to
    // 100.
    Player &known = game_.players[player.id];
    known.name = player.name;
    known.readyText = player.playerText;
    console_.Line(PlayerLine(player), Tone::Notice);
}

void Session::Damaged(const Damage &damage)
{
    const auto known = game_.players.find(damage.target);
    const bool tracked = known != game_.players.end();
    // The report holds the low byte only: from 20, a byte of 246 means -10, which puts the player
    // out. For an unknown user there is nothing to count from, and the value is shown as it came.
    const int health = tracked ? HealthAfter(known->second.health, damage.health) : damage.health;
    console_.Line("damage: " + UserLabel(damage.target, tracked ? &known->second.name : nullptr) +
                      " has health " + std::to_string(health),
                  Tone::Notice);
    if (!tracked)
    {
        return;
    }
    known->second.health = health;
    if (health > 0)
    {
        return;
    }
    // The server takes a player at 0 or below out of the game, and says nothing more.
    if (damage.target == client_.Id())
    {
        console_.Line("you are out of " + game_.Label() + ": back in the lobby", Tone::Notice);
        // This replaces the player map, so known must not be used afterwards.
        LeftGame();
        return;
    }
    console_.Line(UserLabel(damage.target, &known->second.name) + " is out of the game",
                  Tone::Notice);
    game_.players.erase(known);
}

void Session::Heard(const Chat &chat)
{
    console_.Line(ChatLine(chat));
    // Chat from another lobby-client starts with its sender's name; in a game it is game chat.
    const std::size_t colon = chat.text.find(": ");
    // "bob: hello" has its colon at 3 and yields "bob". The two limits keep out long sentences
    // that happen to hold a colon and stop the collection from growing without end.
    if (!game_.InGame() && colon != std::string::npos && colon > 0 && colon <= MaxHeardName &&
        heard_.size() < MaxHeard)
    {
        const std::string name = chat.text.substr(0, colon);
        if (name != name_)
        {
            heard_.insert(Shown(name));
        }
    }
}

// Back to slot -1 with no players. Callers hold mutex_, and iterators or references into
// game_.players are invalid afterwards.
void Session::LeftGame()
{
    game_ = OwnGame();
}

} // namespace lobby::cli
