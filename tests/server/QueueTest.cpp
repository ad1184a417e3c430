// The per-user queues: order, the two backlog bounds, datagrams sent straight by the relaying
// thread, and that a dropped user's traffic never reaches the slot's next user.
#include <server/Limits.h>
#include <server/Queue.h>

#include <net/Net.h>
#include <net/Socket.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
Datagram Numbered(int n)
{
    Datagram datagram{};
    datagram[0] = static_cast<unsigned char>(n);
    datagram[11] = static_cast<unsigned char>(n >> 8);
    return datagram;
}

int NumberOf(const Datagram &datagram)
{
    return datagram[0] | datagram[11] << 8;
}

class QueueTest : public testing::Test
{
protected:
    void SetUp() override { queues.Open(generation); }

    UserQueues::Pass Next()
    {
        UserQueues::Pass pass;
        EXPECT_TRUE(queues.NextPass(generation, pass));
        return pass;
    }

    UserQueues queues;
    std::uint64_t generation = 7;
};

TEST_F(QueueTest, EachPassTakesTheOldestTextAndDatagramTextFirst)
{
    queues.SetUdpActive(true);
    queues.QueueText("one");
    queues.RelayDatagram(Numbered(1), generation);
    queues.QueueText("two");
    queues.RelayDatagram(Numbered(2), generation);
    queues.RelayDatagram(Numbered(3), generation);

    const int expectedDatagrams[] = {1, 2, 3};
    const char *expectedTexts[] = {"one", "two", nullptr};
    for (int pass = 0; pass < 3; ++pass)
    {
        const UserQueues::Pass next = Next();
        if (expectedTexts[pass] != nullptr)
            EXPECT_EQ(next.text, std::string(expectedTexts[pass]));
        else
            EXPECT_FALSE(next.text);
        ASSERT_TRUE(next.datagram);
        EXPECT_EQ(NumberOf(*next.datagram), expectedDatagrams[pass]);
    }
}

TEST_F(QueueTest, DatagramsWaitUntilTheUserIsActiveAndKeepTheirOrder)
{
    queues.RelayDatagram(Numbered(1), generation);
    queues.RelayDatagram(Numbered(2), generation);
    queues.QueueText("marker");
    const UserQueues::Pass held = Next();
    EXPECT_EQ(held.text, std::string("marker"));
    EXPECT_FALSE(held.datagram);

    net::Address peer;
    peer.host = 0x7F000001;
    peer.port = 4000;
    queues.SetUdpPeerAddress(peer);
    queues.SetUdpActive(true);
    for (int n = 1; n <= 2; ++n)
    {
        const UserQueues::Pass next = Next();
        ASSERT_TRUE(next.datagram);
        EXPECT_EQ(NumberOf(*next.datagram), n);
        EXPECT_EQ(next.udpPeerAddress.port, 4000);
    }
}

TEST_F(QueueTest, TextBacklogIsRefusedPastItsBoundAndHasRoomAgainOnceSent)
{
    // Each text takes its length plus the terminator.
    const std::string chunk(MaxTextBacklogBytes / 4 - 1, 'x');
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(queues.QueueText(chunk));
    EXPECT_FALSE(queues.QueueText(""));

    Next();
    EXPECT_TRUE(queues.QueueText(chunk));
    EXPECT_FALSE(queues.QueueText(""));
}

TEST_F(QueueTest, DatagramBacklogDiscardsTheOldest)
{
    for (int n = 0; n <= MaxDatagramBacklog; ++n)
        queues.RelayDatagram(Numbered(n), generation);
    queues.SetUdpActive(true);
    for (int n = 1; n <= MaxDatagramBacklog; ++n)
        EXPECT_EQ(NumberOf(*Next().datagram), n);
    queues.QueueText("nothing older left");
    EXPECT_FALSE(Next().datagram);
}

TEST_F(QueueTest, ADroppedUsersTrafficNeverReachesTheSlotsNextUser)
{
    queues.SetUdpActive(true);
    queues.QueueText("for the old user");
    queues.RelayDatagram(Numbered(1), generation);
    queues.Close();

    UserQueues::Pass pass;
    EXPECT_FALSE(queues.NextPass(generation, pass));

    const std::uint64_t next = generation + 1;
    queues.Open(next);
    EXPECT_FALSE(queues.NextPass(generation, pass)) << "the old sender must end";
    queues.QueueText("for the new user");
    ASSERT_TRUE(queues.NextPass(next, pass));
    EXPECT_EQ(pass.text, std::string("for the new user"));
    EXPECT_FALSE(pass.datagram) << "datagrams are held back for the new user";
}

// The user's end on loopback: the datagrams that reach it, in the order they arrive.
std::vector<int> Arrivals(const net::Socket &player, int count)
{
    std::vector<int> numbers;
    for (int i = 0; i < count && net::WaitReadable(player.Get(), 5000); ++i)
    {
        Datagram datagram{};
        if (net::ReceiveFrom(player.Get(), datagram.data(), int(datagram.size()), nullptr) <= 0)
            break;
        numbers.push_back(NumberOf(datagram));
    }
    return numbers;
}

// Held-back datagrams and those relayed while older ones wait (or one is on its way) go through
// the sender; once nothing waits, a relayed datagram goes at once from the relaying thread.
// Either way they arrive in the order they were relayed, and one relayed for another user
// never arrives.
TEST_F(QueueTest, RelayedDatagramsGoAtOnceOnlyWhenNothingOlderWaits)
{
    ASSERT_EQ(net::Start(), net::StartResult::Started);
    std::string error;
    net::Socket player = net::BindUdp("127.0.0.1", 0, error);
    ASSERT_TRUE(player.IsOpen()) << error;
    net::Socket own = net::BindUdp("127.0.0.1", 0, error);
    ASSERT_TRUE(own.IsOpen()) << error;
    queues.SetUdpSocket(std::make_shared<const net::Socket>(std::move(own)));
    net::Address peer;
    peer.host = 0x7F000001;
    peer.port = player.LocalPort();
    queues.SetUdpPeerAddress(peer);

    const auto sendOnePass = [&]
    {
        const UserQueues::Pass pass = Next();
        ASSERT_TRUE(pass.datagram);
        net::SendTo(pass.udpSocket->Get(), pass.datagram->data(), int(DatagramSize),
                    pass.udpPeerAddress);
        queues.DatagramSent(generation);
    };
    queues.RelayDatagram(Numbered(1), generation); // held back
    queues.SetUdpActive(true);
    queues.RelayDatagram(Numbered(2), generation); // behind 1
    const UserQueues::Pass first = Next();         // 1 on its way
    queues.RelayDatagram(Numbered(3), generation); // must not overtake it
    net::SendTo(first.udpSocket->Get(), first.datagram->data(), int(DatagramSize),
                first.udpPeerAddress);
    queues.DatagramSent(generation);
    sendOnePass();                                 // 2
    sendOnePass();                                 // 3
    queues.RelayDatagram(Numbered(4), generation); // nothing waits: at once
    queues.RelayDatagram(Numbered(5), generation + 1);
    queues.RelayDatagram(Numbered(6), generation);
    queues.QueueText("marker");
    EXPECT_FALSE(Next().datagram) << "a datagram that could go at once was queued";
    EXPECT_EQ(Arrivals(player, 5), (std::vector<int>{1, 2, 3, 4, 6}));
}

TEST_F(QueueTest, AWaitingSenderWakesForWorkAndForItsDrop)
{
    std::promise<std::string> firstText;
    bool endedByDrop = false;
    std::thread sender(
        [&]
        {
            UserQueues::Pass pass;
            if (queues.NextPass(generation, pass))
                firstText.set_value(pass.text.value_or(""));
            endedByDrop = !queues.NextPass(generation, pass);
        });
    queues.QueueText("wake up");
    EXPECT_EQ(firstText.get_future().get(), "wake up");
    queues.Close();
    sender.join();
    EXPECT_TRUE(endedByDrop);
}
} // namespace
