// Ten clients hammer the server with random valid and invalid traffic for a while: every request
// with good and bad arguments, malformed, unknown and over-long messages, datagrams of every
// size, handshakes given up half-way, and quits and lost connections in every state, a start
// sequence cut short by a drop among them. Meanwhile two players in a game of their own chat and
// relay datagrams, and every round must reach them. Afterwards the user count is back at 0 and
// the server is still serving. The seed is fixed, so each client's choices are the same in every
// run (the interleaving is not).
#include "ServerFixture.h"

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

using lobby::LobbyClient;
using lobby::ReadStatus;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr unsigned Seed = 20240611;
constexpr int ChaoticClients = 10;
constexpr auto SoakTime = std::chrono::seconds(15);
constexpr int RoundMs = 10000; // generous: the server may run under a sanitizer
constexpr auto RoundPause = std::chrono::milliseconds(20);
constexpr int TotalZeroMs = 20000; // abandoned handshakes run out first

// One client's random choices.
class Chaos
{
public:
    explicit Chaos(unsigned seed) : random(seed) {}

    void Run(Clock::time_point end)
    {
        while (Clock::now() < end)
        {
            if (!client)
                Arrive();
            else if (!Act() || !Drain())
                client.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(Between(2, 20)));
        }
        if (client && Chance(50))
            client->Quit();
        client.reset(); // whatever is left is a lost connection
    }

private:
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    // Any bytes but zero, which would end the message early.
    std::string Bytes(int lo, int hi)
    {
        std::string bytes(static_cast<std::size_t>(Between(lo, hi)), ' ');
        for (char &byte : bytes)
            byte = static_cast<char>(Chance(80) ? Between(' ', '~') : Between(1, 255));
        return bytes;
    }

    // A slot or id around the valid range, often inside it, as a raw byte may carry it.
    int Slot() { return Chance(80) ? Between(0, 3) : Between(-128, 127); }

    // Connects properly most of the time; otherwise gives up the handshake somewhere.
    void Arrive()
    {
        auto next = std::make_unique<LobbyClient>();
        const int choice = Between(1, 100);
        if (choice <= 82)
        {
            if (next->Connect(Bytes(0, 24)))
            {
                client = std::move(next);
                udpOpen = false;
            }
            return;
        }
        if (!next->OpenSetupConnection())
            return;
        lobby::Connection &setup = next->SetupConnection();
        if (choice <= 88)
            setup.Send(Chance(50) ? Bytes(0, 8) : std::string("\x02\x01") + Bytes(0, 8));
        else if (choice <= 92)
            setup.SendRaw("\x01\x01" + std::string(lobby::MaxMessageLength + 10, 'x'));
        else if (choice <= 95)
            next->Establish(Bytes(0, 8)); // and never makes the second connection
        // else: closed before any message
        setup.Read(Between(0, 50));
    }

    enum class Move
    {
        UserList,
        GameList,
        Create,
        CreateWithoutLineFeed,
        Join,
        Leave,
        Ready,
        Chat,
        Damage,
        UnknownOrForeign,
        Datagrams,
        OverLong,
        ReadyAndGone,
        Quit,
        Vanish,
    };

    Move Pick()
    {
        struct Weighted
        {
            Move move;
            int weight;
        };
        static constexpr Weighted Moves[] = {
            {Move::UserList, 5},     {Move::GameList, 5},
            {Move::Create, 10},      {Move::CreateWithoutLineFeed, 3},
            {Move::Join, 10},        {Move::Leave, 4},
            {Move::Ready, 10},       {Move::Chat, 6},
            {Move::Damage, 6},       {Move::UnknownOrForeign, 5},
            {Move::Datagrams, 15},   {Move::OverLong, 1},
            {Move::ReadyAndGone, 2}, {Move::Quit, 2},
            {Move::Vanish, 2},
        };
        int total = 0;
        for (const Weighted &each : Moves)
            total += each.weight;
        int pick = Between(1, total);
        for (const Weighted &each : Moves)
        {
            pick -= each.weight;
            if (pick <= 0)
                return each.move;
        }
        return Move::Vanish;
    }

    // One move; false once the client is gone: it quit, lost its connection, or sent what the
    // server drops it for. A request the library refuses to send (a capacity of 1 cannot be
    // framed) leaves the connection as it was.
    bool Act()
    {
        LobbyClient &c = *client;
        switch (Pick())
        {
        case Move::UserList:
            c.RequestUserList();
            break;
        case Move::GameList:
            c.RequestGameList();
            break;
        case Move::Create:
            c.CreateGame(Bytes(0, 24), Bytes(0, 24), Between(-2, 12));
            break;
        case Move::CreateWithoutLineFeed:
            c.SendMessage("\x01\x0f" + Bytes(0, 30));
            break;
        case Move::Join:
            c.JoinGame(Slot());
            break;
        case Move::Leave:
            c.LeaveGame(Slot());
            break;
        case Move::Ready:
            c.Ready(Bytes(0, 40));
            break;
        case Move::Chat:
            c.SendChat(Bytes(0, 60));
            break;
        case Move::Damage:
            c.ReportDamage(Chance(80) ? Between(0, 9) : Between(-128, 127), Between(-128, 127));
            break;
        case Move::UnknownOrForeign:
            c.SendMessage(Chance(50) ? "\x01" + Bytes(1, 20) : Bytes(1, 20));
            break;
        case Move::Datagrams:
            SendDatagrams();
            break;
        case Move::OverLong:
            c.SendRaw("\x01\x0d" + std::string(lobby::MaxMessageLength + Between(1, 500), 'o'));
            return false;
        case Move::ReadyAndGone:
            // The start sequence may be running while the drop comes.
            c.Ready(Bytes(0, 10));
            return false;
        case Move::Quit:
            c.Quit();
            return false;
        case Move::Vanish:
            return false; // a lost connection, in whatever state the user is
        }
        return !c.ConnectionLost();
    }

    // Datagrams of every length to the client's own UDP port on the server.
    void SendDatagrams()
    {
        if (!udpOpen)
            udpOpen = client->OpenUdp();
        for (int n = Between(1, 5); n > 0; --n)
            client->SendDatagram(Bytes(0, 20));
    }

    // Takes what has arrived, most of the time; false once the server has closed the connection.
    bool Drain()
    {
        if (Chance(10))
            return true;
        for (;;)
        {
            const ReadStatus status = client->ReadMessage(0).status;
            if (status == ReadStatus::Closed || status == ReadStatus::TooLong)
                return false;
            if (status != ReadStatus::Message)
                break;
        }
        std::string datagram;
        while (udpOpen && client->ReceiveDatagram(datagram, 0) == ReadStatus::Message)
        {
        }
        return true;
    }

    std::mt19937 random;
    std::unique_ptr<LobbyClient> client;
    bool udpOpen = false;
};

} // namespace

class SoakTest : public ServerTest
{
protected:
    // Users the soak left behind may still hold slots for a moment (a handshake given up
    // half-way holds one until its time-out).
    static bool ConnectOnceThereIsRoom(LobbyClient &client)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(TotalZeroMs);
        while (!client.Connect("late"))
        {
            if (Clock::now() > end)
                return false;
            client.Disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }

    // Messages still on their way from the soak may come first.
    static bool AwaitMessage(LobbyClient &client, const std::string &expected)
    {
        for (;;)
        {
            const lobby::ReadResult read = client.ReadMessage(RoundMs);
            if (read.status != ReadStatus::Message)
                return false;
            if (read.message == expected)
                return true;
        }
    }

    // One round of the well-behaved players: a chat both must see, and a datagram each way.
    ::testing::AssertionResult PlayRound(LobbyClient &a, LobbyClient &b, unsigned round)
    {
        const std::string text = "round " + std::to_string(round);
        if (!a.SendChat(text) || !a.SendDatagram(Datagram(round, 'a')) ||
            !b.SendDatagram(Datagram(round, 'b')))
            return ::testing::AssertionFailure() << "cannot send: " << a.Error() << b.Error();
        const std::string chat = "\x01\x0d" + text;
        const std::string seen[] = {Next(a, RoundMs), Next(b, RoundMs), NextDatagram(a, RoundMs),
                                    NextDatagram(b, RoundMs)};
        const std::string expected[] = {chat, chat, Datagram(round, 'b'), Datagram(round, 'a')};
        for (int i = 0; i < 4; ++i)
            if (seen[i] != expected[i])
                return ::testing::AssertionFailure()
                       << "round " << round << ", item " << i << ": got \"" << seen[i] << "\"";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SoakTest, RandomAbuseLeavesTheServerServingAndEmpty)
{
    std::unique_ptr<LobbyClient> a = Connect("steady-a");
    std::unique_ptr<LobbyClient> b = Connect("steady-b");
    ASSERT_TRUE(a && b);
    ASSERT_NO_FATAL_FAILURE(StartGame({a.get(), b.get()}));

    const Clock::time_point end = Clock::now() + SoakTime;
    std::vector<std::thread> chaos;
    for (int i = 0; i < ChaoticClients; ++i)
        chaos.emplace_back([i, end] { Chaos(Seed + static_cast<unsigned>(i)).Run(end); });
    unsigned rounds = 0;
    ::testing::AssertionResult served = ::testing::AssertionSuccess();
    while (served && Clock::now() < end)
    {
        served = PlayRound(*a, *b, rounds++);
        std::this_thread::sleep_for(RoundPause);
    }
    for (std::thread &client : chaos)
        client.join();
    EXPECT_TRUE(served) << "after " << rounds << " rounds";
    RecordProperty("rounds", static_cast<int>(rounds));
    EXPECT_TRUE(PlayRound(*a, *b, rounds)) << "once the others had gone";

    const int printedZero = Occurrences(server_.Log(), "total = 0\n");
    ASSERT_TRUE(a->Quit() && b->Quit());
    LobbyClient late;
    ASSERT_TRUE(ConnectOnceThereIsRoom(late)) << late.Error();
    ASSERT_TRUE(late.SendChat("still here"));
    EXPECT_TRUE(AwaitMessage(late, "\x01\x0dstill here")) << "a new client is not served";
    ASSERT_TRUE(late.Quit());
    EXPECT_TRUE(server_.WaitForLog("total = 0\n", TotalZeroMs, printedZero + 1))
        << "the user count did not come back to 0";
}
