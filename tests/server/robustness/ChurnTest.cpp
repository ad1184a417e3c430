// A thousand clients come and go, half through the whole handshake and a quit, half giving up
// (before the establish message, or by vanishing once connected); afterwards the server holds
// exactly the descriptors and threads it started with, and still serves.
#include "ProcessProbe.h"
#include "ServerFixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using lobby::LobbyClient;
using lobby::ReadStatus;

namespace
{
constexpr int Cycles = 1000;
// Two at a time: the setup port's backlog is 1, and a connection it cannot hold waits a second
// for the retried handshake.
constexpr int Churners = 2;
constexpr int SettleMs = 10000;

enum class Departure
{
    Quit,
    BeforeEstablishing,
    Vanishing,
};

Departure DepartureOf(int cycle)
{
    switch (cycle % 4)
    {
    case 1:
        return Departure::BeforeEstablishing;
    case 3:
        return Departure::Vanishing;
    default:
        return Departure::Quit;
    }
}

// One client's visit; false when the server did not serve it as it should.
bool Visit(Departure departure)
{
    LobbyClient client;
    if (departure == Departure::BeforeEstablishing)
    {
        if (!client.OpenSetupConnection())
            return false;
        client.Disconnect();
        return true;
    }
    if (!client.Connect("churn"))
        return false;
    if (departure == Departure::Vanishing)
    {
        client.Disconnect();
        return true;
    }
    // The server closes the connection once it has dropped the user.
    return client.Quit() && client.ReadMessage(ReplyMs).status == ReadStatus::Closed;
}

struct Resources
{
    int descriptors;
    int threads;
    bool operator==(const Resources &other) const
    {
        return descriptors == other.descriptors && threads == other.threads;
    }
};

Resources ResourcesOf(pid_t pid)
{
    return {OpenDescriptors(pid), Threads(pid)};
}

// Dropped users' threads end, and their sockets close, on their own time: the figures once they
// have held still for a while (or once they match the target, if one is given).
Resources Settled(pid_t pid, const Resources *target = nullptr)
{
    constexpr int StepMs = 50;
    constexpr int StillSteps = 10;
    Resources now = ResourcesOf(pid);
    int still = 0;
    for (int waited = 0; waited < SettleMs && still < StillSteps; waited += StepMs)
    {
        if (target != nullptr && now == *target)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(StepMs));
        const Resources next = ResourcesOf(pid);
        still = next == now ? still + 1 : 0;
        now = next;
    }
    return now;
}
} // namespace

class ChurnTest : public ServerTest
{
};

TEST_F(ChurnTest, ComingAndGoingLeavesNoDescriptorOrThreadBehind)
{
    const pid_t pid = NewestChild();
    if (pid < 0 || OpenDescriptors(pid) < 0)
        GTEST_SKIP() << "the server's process cannot be inspected";
    // One visit of each kind first: the starting figures are those of a server that is up and
    // has served (its accept thread running), not of one still starting.
    for (int cycle = 0; cycle < 4; ++cycle)
        ASSERT_TRUE(Visit(DepartureOf(cycle)));
    const Resources before = Settled(pid);

    std::atomic<int> failures{0};
    std::vector<std::thread> churners;
    for (int t = 0; t < Churners; ++t)
        churners.emplace_back(
            [t, &failures]
            {
                for (int cycle = t; cycle < Cycles; cycle += Churners)
                    failures += Visit(DepartureOf(cycle)) ? 0 : 1;
            });
    for (std::thread &churner : churners)
        churner.join();
    EXPECT_EQ(failures, 0);

    std::unique_ptr<LobbyClient> last = Connect("last");
    ASSERT_TRUE(last);
    ExpectNothingQueued(*last);
    ASSERT_TRUE(last->Quit());
    last.reset();

    const Resources after = Settled(pid, &before);
    EXPECT_EQ(after.descriptors, before.descriptors);
    EXPECT_EQ(after.threads, before.threads);
}
