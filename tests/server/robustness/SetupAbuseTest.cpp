// Hostile clients of the handshake, each attack bounded in time: setup connections that stay
// silent or drip bytes that never end a message, a loop of handshakes abandoned half-way, and
// the server running out of descriptors. The attackers come from another loopback address, so
// that the server's per-host bounds can tell them from the newcomers.
#include "ProcessProbe.h"
#include "ServerFixture.h"

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <vector>

using lobby::ClientOptions;
using lobby::Connection;
using lobby::LobbyClient;
using lobby::ReadStatus;
using lobby::SetupPort;

namespace
{
using Clock = std::chrono::steady_clock;

const std::string Attacker = "127.0.0.2";
constexpr int AttackPauseMs = 20; // between two moves of one attacking thread
constexpr int DripMs = 100;

int MillisecondsSince(Clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Attacking threads that run until the attack goes out of scope.
class Attack
{
public:
    Attack() = default;
    Attack(const Attack &) = delete;
    Attack &operator=(const Attack &) = delete;
    ~Attack()
    {
        stop_ = true;
        for (std::thread &thread : threads_)
            thread.join();
    }

    // Keeps `count` setup connections open, opening a new one for each the server closes; a
    // dripping one sends a byte every DripMs, never a terminator.
    void HoldSetupConnections(int count, bool drip)
    {
        threads_.emplace_back(
            [this, count, drip]
            {
                std::vector<Connection> held(static_cast<std::size_t>(count));
                while (!stop_)
                {
                    for (Connection &connection : held)
                    {
                        if (!connection.IsOpen())
                            connection = Connection(Dial());
                        else if (connection.Read(0).status == ReadStatus::Closed)
                            connection.Close();
                        else if (drip)
                            connection.SendRaw("d");
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(DripMs));
                }
            });
    }

    // Establishes again and again and never comes to its own port.
    void AbandonHandshakes()
    {
        threads_.emplace_back(
            [this]
            {
                while (!stop_)
                {
                    ClientOptions options;
                    options.localHost = Attacker;
                    LobbyClient client(options);
                    if (client.OpenSetupConnection())
                        client.Establish("half");
                    std::this_thread::sleep_for(std::chrono::milliseconds(AttackPauseMs));
                }
            });
    }

private:
    static net::Socket Dial()
    {
        net::Address server;
        std::string error;
        if (!net::Resolve("127.0.0.1", SetupPort, server, error))
            return net::Socket();
        return net::ConnectTcp(server, Attacker, ReplyMs, 0, error);
    }

    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
} // namespace

class SetupAbuseTest : public ServerTest
{
protected:
    // Newcomers, one after another, each given attemptMs to get in (trying again while the
    // server turns it away); how many got in, and the longest any of them took.
    void Newcomers(int count, int attemptMs, int &gotIn, int &slowestMs)
    {
        gotIn = 0;
        slowestMs = 0;
        for (int i = 0; i < count; ++i)
        {
            const Clock::time_point start = Clock::now();
            bool in = false;
            while (!in && MillisecondsSince(start) < attemptMs)
            {
                LobbyClient newcomer;
                in = newcomer.Connect("newcomer");
                if (in)
                    newcomer.Quit();
            }
            gotIn += in ? 1 : 0;
            slowestMs = std::max(slowestMs, MillisecondsSince(start));
        }
    }
};

TEST_F(SetupAbuseTest, SilentAndDrippingSetupConnectionsKeepNobodyOut)
{
    constexpr int Newcomer = 5;
    Attack attack;
    attack.HoldSetupConnections(20, false);
    attack.HoldSetupConnections(20, true);
    ASSERT_TRUE(server_.WaitForLog("we are waiting for the connection...\n", ReplyMs, 4));
    int gotIn = 0;
    int slowestMs = 0;
    Newcomers(Newcomer, ReplyMs, gotIn, slowestMs);
    EXPECT_EQ(gotIn, Newcomer);
    RecordProperty("newcomers_in", gotIn);
    RecordProperty("slowest_handshake_ms", slowestMs);
}

TEST_F(SetupAbuseTest, HalfHandshakeLoopLetsNewcomersIn)
{
    constexpr int Newcomer = 3;
    Attack attack;
    for (int i = 0; i < 6; ++i)
        attack.AbandonHandshakes();
    // The attack has had time to take every slot it can get.
    ASSERT_TRUE(server_.WaitForLog("wainting for connection from userID: ", ReplyMs, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int gotIn = 0;
    int slowestMs = 0;
    Newcomers(Newcomer, BoundMs, gotIn, slowestMs);
    EXPECT_EQ(gotIn, Newcomer);
    RecordProperty("newcomers_in", gotIn);
    RecordProperty("slowest_newcomer_ms", slowestMs);
}

TEST_F(SetupAbuseTest, AcceptGoesOnAfterRunningOutOfDescriptors)
{
    const pid_t pid = NewestChild();
    rlimit usual{};
    if (pid < 0 || LowestFreeDescriptor(pid) < 0 ||
        prlimit(pid, RLIMIT_NOFILE, nullptr, &usual) != 0)
        GTEST_SKIP() << "the server's process cannot be inspected";
    // No descriptor left. The accept that is waiting has taken one already: the first client
    // gets it, but nothing more (not even its own port), and the accept after it fails.
    rlimit tight = usual;
    tight.rlim_cur = static_cast<rlim_t>(LowestFreeDescriptor(pid));
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);
    Connection first = Open(SetupPort);
    EXPECT_EQ(Next(first), "<closed>");

    ClientOptions patient;
    patient.timeoutMs = BoundMs;
    LobbyClient early(patient);
    std::atomic<bool> earlyIn{false};
    std::thread waiting([&] { earlyIn = early.Connect("early"); });
    const bool failed = server_.WaitForLog("Error:  Unable to accept connection!\n", ReplyMs);
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &usual, nullptr), 0);
    waiting.join();
    ASSERT_TRUE(failed) << "the limit was never hit";
    EXPECT_TRUE(earlyIn) << "the client that came while the server had no descriptor left";
    std::unique_ptr<LobbyClient> late = Connect("late");
    ASSERT_TRUE(late);
    ExpectNothingQueued(*late);
}
