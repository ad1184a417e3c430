// The per-user queues: order, the two backlog bounds, datagrams sent straight by the relaying
// thread, and that a dropped user's traffic never reaches the slot's next user.
#include <server/Limits.h>
#include <server/Queue.h>

#include <net/Net.h>
#include <net/Socket.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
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

    // The next pass, its datagram done with as the sender does, so the following one may go.
    UserQueues::Pass NextSent()
    {
        UserQueues::Pass pass = Next();
        if (pass.datagram)
            queues.SendDatagram(*pass.datagram, generation);
        return pass;
    }

    // Relays a datagram that must be queued rather than go at once.
    void Queue(int n, std::uint64_t relayedFor)
    {
        EXPECT_FALSE(queues.RelayDatagram(Numbered(n), relayedFor)) << n << " went at once";
    }
    void Queue(int n) { Queue(n, generation); }

    // The next pass must take a datagram; it is sent.
    void SendOnePass()
    {
        const UserQueues::Pass pass = Next();
        ASSERT_TRUE(pass.datagram);
        queues.SendDatagram(*pass.datagram, generation);
    }

    // Gives the user a UDP socket of its own on loopback, its datagrams going to `player`.
    void ConnectTo(const net::Socket &player)
    {
        ASSERT_EQ(net::Start(), net::StartResult::Started);
        std::string error;
        net::Socket own = net::BindUdp("127.0.0.1", 0, error);
        ASSERT_TRUE(own.IsOpen()) << error;
        queues.SetUdpSocket(std::make_shared<const net::Socket>(std::move(own)));
        net::Address peer;
        peer.host = 0x7F000001;
        peer.port = player.LocalPort();
        queues.SetUdpPeerAddress(peer);
    }

    UserQueues queues;
    std::uint64_t generation = 7;
};

TEST_F(QueueTest, EachPassTakesTheOldestTextAndDatagramTextFirst)
{
    queues.SetUdpActive(true);
    queues.QueueText("one");
    Queue(1);
    queues.QueueText("two");
    Queue(2);
    Queue(3);

    const int expectedDatagrams[] = {1, 2, 3};
    const char *expectedTexts[] = {"one", "two", nullptr};
    for (int pass = 0; pass < 3; ++pass)
    {
        const UserQueues::Pass next = NextSent();
        if (expectedTexts[pass] != nullptr)
            EXPECT_EQ(next.text, std::string(expectedTexts[pass]));
        else
            EXPECT_FALSE(next.text);
        ASSERT_TRUE(next.datagram);
        EXPECT_EQ(NumberOf(next.datagram->bytes), expectedDatagrams[pass]);
    }
}

TEST_F(QueueTest, DatagramsWaitUntilTheUserIsActiveAndKeepTheirOrder)
{
    Queue(1);
    Queue(2);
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
        const UserQueues::Pass next = NextSent();
        ASSERT_TRUE(next.datagram);
        EXPECT_EQ(NumberOf(next.datagram->bytes), n);
        EXPECT_EQ(next.datagram->udpPeerAddress.port, 4000);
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
        Queue(n);
    queues.SetUdpActive(true);
    for (int n = 1; n <= MaxDatagramBacklog; ++n)
        EXPECT_EQ(NumberOf(NextSent().datagram->bytes), n);
    queues.QueueText("nothing older left");
    EXPECT_FALSE(Next().datagram);
}

TEST_F(QueueTest, ADroppedUsersTrafficNeverReachesTheSlotsNextUser)
{
    queues.SetUdpActive(true);
    queues.QueueText("for the old user");
    Queue(1);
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
// the sender; once nothing waits, a relayed datagram is handed back to go at once from the
// relaying thread. Either way they arrive in the order they were relayed, and one relayed for
// another user never arrives.
TEST_F(QueueTest, RelayedDatagramsGoAtOnceOnlyWhenNothingOlderWaits)
{
    std::string error;
    net::Socket player = net::BindUdp("127.0.0.1", 0, error);
    ASSERT_TRUE(player.IsOpen()) << error;
    ConnectTo(player);

    Queue(1); // held back
    queues.SetUdpActive(true);
    Queue(2);                              // behind 1
    const UserQueues::Pass first = Next(); // 1 on its way
    Queue(3);                              // must not overtake it
    queues.SendDatagram(*first.datagram, generation);
    SendOnePass(); // 2
    SendOnePass(); // 3
    const std::optional<TakenDatagram> fourth = queues.RelayDatagram(Numbered(4), generation);
    ASSERT_TRUE(fourth) << "nothing waits, yet 4 was queued";
    Queue(5, generation + 1);
    Queue(6); // 4 is on its way
    queues.SendDatagram(*fourth, generation);
    SendOnePass(); // 6
    const std::optional<TakenDatagram> seventh = queues.RelayDatagram(Numbered(7), generation);
    ASSERT_TRUE(seventh) << "nothing waits, yet 7 was queued";
    queues.SendDatagram(*seventh, generation);
    queues.QueueText("marker");
    EXPECT_FALSE(Next().datagram) << "a datagram was left queued";
    EXPECT_EQ(Arrivals(player, 6), (std::vector<int>{1, 2, 3, 4, 6, 7}));
}

// Two players' datagrams for one user, relayed one after the other, whose receiving threads
// then come to send in the other order (the second is quicker): the second waits behind the
// first, so they arrive in the order they were relayed.
TEST_F(QueueTest, DatagramsArriveInTheOrderRelayedWhicheverRelayGetsToSendFirst)
{
    std::string error;
    net::Socket player = net::BindUdp("127.0.0.1", 0, error);
    ASSERT_TRUE(player.IsOpen()) << error;
    ConnectTo(player);
    queues.SetUdpActive(true);

    const std::optional<TakenDatagram> first = queues.RelayDatagram(Numbered(1), generation);
    const std::optional<TakenDatagram> second = queues.RelayDatagram(Numbered(2), generation);
    ASSERT_TRUE(first);
    if (second)
        queues.SendDatagram(*second, generation);
    queues.SendDatagram(*first, generation);
    if (!second)
        SendOnePass();
    EXPECT_EQ(Arrivals(player, 2), (std::vector<int>{1, 2}));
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
