// The per-user queues: order, the two backlog bounds, and that a dropped user's traffic never
// reaches the slot's next user.
#include <server/Limits.h>
#include <server/Queue.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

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
    queues.QueueDatagram(Numbered(1));
    queues.QueueText("two");
    queues.QueueDatagram(Numbered(2));
    queues.QueueDatagram(Numbered(3));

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
    queues.QueueDatagram(Numbered(1));
    queues.QueueDatagram(Numbered(2));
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
        queues.QueueDatagram(Numbered(n));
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
    queues.QueueDatagram(Numbered(1));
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
