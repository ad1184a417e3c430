// The sockets layer on both systems (this program also runs under Wine): look-ups, what each owner
// owns, an oversized datagram, and the wake-up of a blocked receive by Shutdown.
#include <Loopback.h>

#include <net/Net.h>
#include <net/Socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>

namespace
{
// Far past any wake-up; only a receive that Shutdown failed to wake waits this long.
constexpr auto HangBound = std::chrono::seconds(20);

static_assert(std::is_integral_v<net::RawSocket>, "the raw descriptor owns nothing");
static_assert(!std::is_copy_constructible_v<net::Socket> &&
                  std::is_move_constructible_v<net::Socket>,
              "one Socket owns its descriptor alone");
static_assert(std::is_same_v<net::SharedSocket, std::shared_ptr<const net::Socket>>,
              "shared ownership is of a Socket");

class NetTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(net::Start(), net::StartResult::Started); }
};

TEST_F(NetTest, ResolvesHostsOnceIntoHostOrder)
{
    struct Case
    {
        const char *host;
        bool resolves;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"", true, 0},
        {"127.0.0.1", true, 0x7F000001},
        {"10.1.2.3", true, 0x0A010203},
        {"localhost", true, 0x7F000001},
        {"no-such-host.invalid", false, 0},
    };
    for (const Case &c : cases)
    {
        net::Address address;
        std::string error;
        EXPECT_EQ(net::Resolve(c.host, 5567, address, error), c.resolves) << c.host;
        if (!c.resolves)
        {
            EXPECT_EQ(error.rfind(std::string("cannot resolve ") + c.host + ": ", 0), 0u) << error;
            continue;
        }
        EXPECT_EQ(address.host, c.address) << c.host;
        EXPECT_EQ(address.port, 5567) << c.host;
    }
    EXPECT_EQ(net::HostText({0x7F000001, 0}), "127.0.0.1");
    EXPECT_EQ(net::HostText({0xC0A800FF, 0}), "192.168.0.255");
}

// A port can be bound again once the socket on it is closed, and only then.
bool CanBind(int port)
{
    net::Socket probe(net::OpenUdp());
    return net::Bind(probe.Get(), net::AnyInterface(port));
}

TEST_F(NetTest, SocketClosesWhenItGoesAndSharedSocketWhenItsLastHolderLetsGo)
{
    net::Socket owner(net::OpenUdp());
    ASSERT_TRUE(net::Bind(owner.Get(), net::AnyInterface(0)));
    const int port = owner.LocalPort();
    net::Socket moved(std::move(owner));
    EXPECT_FALSE(owner.IsOpen());
    EXPECT_EQ(moved.LocalPort(), port);
    EXPECT_FALSE(CanBind(port));
    moved = net::Socket();
    EXPECT_TRUE(CanBind(port)) << "the moved-to Socket did not close its descriptor";

    net::SharedSocket first = net::Share(net::OpenUdp());
    ASSERT_TRUE(net::Bind(first->Get(), net::AnyInterface(0)));
    const int sharedPort = first->LocalPort();
    net::SharedSocket second = first;
    first->Shutdown(); // as a drop does: the threads wake, the descriptor stays theirs
    first.reset();
    EXPECT_FALSE(CanBind(sharedPort)) << "closed while a holder was left";
    second.reset();
    EXPECT_TRUE(CanBind(sharedPort));
    EXPECT_EQ(net::Share(net::NoSocket), nullptr);
}

TEST_F(NetTest, AnOversizedDatagramIsReportedTooLongAndTheNextOneComesWhole)
{
    std::string error;
    LoopbackUdp receiver = LoopbackUdp::Open(error);
    LoopbackUdp sender = LoopbackUdp::Open(error);
    ASSERT_TRUE(receiver.socket.IsOpen() && sender.socket.IsOpen()) << error;
    const std::string oversized(20, 'o');
    const std::string fitting = "twelve bytes";
    ASSERT_TRUE(net::SendTo(sender.socket.Get(), oversized.data(), 20, receiver.address));
    ASSERT_TRUE(net::SendTo(sender.socket.Get(), fitting.data(), 12, receiver.address));

    char buffer[12];
    net::Address from;
    EXPECT_GT(net::ReceiveFrom(receiver.socket.Get(), buffer, sizeof buffer, &from), 12);
    ASSERT_EQ(net::ReceiveFrom(receiver.socket.Get(), buffer, sizeof buffer, &from), 12);
    EXPECT_EQ(std::string(buffer, 12), fitting);
    EXPECT_EQ(from, sender.address);
    EXPECT_EQ(net::LastError(), 0);
}

// Runs the blocking call on a thread of its own, shuts the socket down from this one, and
// returns what the call returned; fails the test if Shutdown does not wake it.
template <typename Call> int ResultAfterShutdown(const net::Socket &socket, Call call)
{
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> result = done->get_future();
    std::thread blocked([done, call] { done->set_value(call()); });
    // The call is under way or about to be: a shut-down socket also ends one begun later.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    socket.Shutdown();
    if (result.wait_for(HangBound) != std::future_status::ready)
    {
        blocked.detach();
        ADD_FAILURE() << "Shutdown did not wake the blocked call";
        return -99;
    }
    blocked.join();
    return result.get();
}

TEST_F(NetTest, ShutdownWakesABlockedReceiveOnAConnectionAndOnADatagramSocket)
{
    std::string error;
    LoopbackPair pair = LoopbackPair::Open(error);
    ASSERT_TRUE(pair.server.IsOpen()) << error;
    const net::RawSocket connection = pair.server.Get();
    EXPECT_EQ(ResultAfterShutdown(pair.server,
                                  [connection]
                                  {
                                      char byte;
                                      return net::Receive(connection, &byte, 1);
                                  }),
              0);

    LoopbackUdp udp = LoopbackUdp::Open(error);
    ASSERT_TRUE(udp.socket.IsOpen()) << error;
    const net::RawSocket datagrams = udp.socket.Get();
    EXPECT_EQ(ResultAfterShutdown(udp.socket,
                                  [datagrams]
                                  {
                                      char buffer[12];
                                      net::Address from;
                                      return net::ReceiveFrom(datagrams, buffer, sizeof buffer,
                                                              &from);
                                  }),
              0);
}

TEST_F(NetTest, WaitsEndAtTheirTimeOutWhenNothingComes)
{
    std::string error;
    LoopbackPair pair = LoopbackPair::Open(error);
    ASSERT_TRUE(pair.server.IsOpen()) << error;
    EXPECT_FALSE(net::WaitReadable(pair.server.Get(), 50));
    ASSERT_TRUE(net::Send(pair.client.Get(), "x", 1));
    EXPECT_TRUE(net::WaitReadable(pair.server.Get(), 5000));
    pair.client.Close();
    char buffer[4];
    EXPECT_EQ(net::Receive(pair.server.Get(), buffer, sizeof buffer), 1);
    EXPECT_EQ(net::Receive(pair.server.Get(), buffer, sizeof buffer), 0) << "a close reads as 0";
}
} // namespace
