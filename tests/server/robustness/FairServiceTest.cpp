// Fair service: one user's chat flood neither drops a steady reader nor fills the log, and a
// user that asks for many long replies at once is slowed down, not dropped, while it reads.
#include "ServerFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

using lobby::ClientOptions;
using lobby::LobbyClient;
using lobby::ReadStatus;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto FloodTime = std::chrono::seconds(5);
constexpr auto FloodEvery = std::chrono::microseconds(3333); // some 300 chats a second
constexpr std::size_t FloodLength = 4000;
constexpr double ReaderBytesPerSecond = 80 * 1024;
const std::string Marker = "still here";

// Reads everything that comes, at no more than ReaderBytesPerSecond, until its own marker chat
// comes back; false when the connection was lost or went quiet first.
bool ReadSteadily(LobbyClient &reader, long &bytesRead)
{
    const Clock::time_point start = Clock::now();
    bytesRead = 0;
    for (;;)
    {
        const lobby::ReadResult read = reader.ReadMessage(BoundMs);
        if (read.status != ReadStatus::Message)
            return false;
        if (read.message == "\x01\x0d" + Marker)
            return true;
        bytesRead += static_cast<long>(read.message.size() + 1);
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(static_cast<long>(static_cast<double>(bytesRead) *
                                                                1e6 / ReaderBytesPerSecond)));
    }
}
} // namespace

class FairServiceTest : public ServerTest
{
};

TEST_F(FairServiceTest, ChatFloodKeepsASteadyReaderAndTheLogSmall)
{
    ClientOptions narrow;
    narrow.tcpReceiveBuffer = 16 * 1024; // so that reading slowly is slow on the server's side
    std::unique_ptr<LobbyClient> flooder = Connect("flooder");
    std::unique_ptr<LobbyClient> reader = Connect("reader", narrow);
    ASSERT_TRUE(flooder && reader);
    const std::size_t logBefore = server_.Log().size();

    long bytesRead = 0;
    std::atomic<bool> kept{false};
    std::thread reading([&] { kept = ReadSteadily(*reader, bytesRead); });
    const std::string flood(FloodLength, 'f');
    int sent = 0;
    const Clock::time_point start = Clock::now();
    for (Clock::time_point next = start; Clock::now() < start + FloodTime; next += FloodEvery)
    {
        if (!flooder->SendChat(flood))
            break;
        ++sent;
        std::this_thread::sleep_until(next);
    }
    const std::size_t logGrowth = server_.Log().size() - logBefore;
    ASSERT_TRUE(reader->SendChat(Marker));
    reading.join();
    EXPECT_TRUE(kept) << "the reader was dropped after " << bytesRead << " bytes";
    EXPECT_TRUE(LogShows({" chat messages dropped (too fast)\n"}));
    RecordProperty("flood_chats_sent", sent);
    RecordProperty("reader_bytes", static_cast<int>(bytesRead));
    RecordProperty("log_bytes_per_second",
                   static_cast<int>(static_cast<double>(logGrowth) /
                                    std::chrono::duration<double>(FloodTime).count()));
}

TEST_F(FairServiceTest, UserListsBackToBackKeepTheAsker)
{
    constexpr int Players = lobby::MaxUsers;
    constexpr int Requests = 20;
    // The longest name and player text there can be: each user list is some 82 KB.
    const std::size_t longest = lobby::MaxMessageLength - 2;
    std::vector<std::unique_ptr<LobbyClient>> players;
    for (int i = 0; i < Players; ++i)
    {
        players.push_back(Connect(std::string(longest, static_cast<char>('a' + i))));
        ASSERT_TRUE(players.back());
    }
    LobbyClient &asker = *players.front();
    ASSERT_TRUE(asker.CreateGame("long", "names", Players));
    ExpectNothingQueued(asker);
    for (int i = 1; i < Players; ++i)
    {
        ASSERT_TRUE(players[static_cast<std::size_t>(i)]->JoinGame(0));
        ASSERT_EQ(Next(*players[static_cast<std::size_t>(i)]).substr(0, 3), "\x02\x06y");
    }
    for (const auto &player : players)
        ASSERT_TRUE(player->Ready(std::string(longest, 'r')));
    // The start: the map and every player's PLAYER_INFO.
    for (int i = 0; i <= Players; ++i)
        ASSERT_EQ(Next(asker).substr(0, 2), i == 0 ? "\x02\x10" : "\x02\x11");

    std::string burst;
    for (int i = 0; i < Requests; ++i)
        burst += std::string("\x01\x04", 2) + '\0';
    ASSERT_TRUE(asker.SendRaw(burst));
    int replies = 0;
    for (int i = 0; i < Requests * (Players + 1); ++i)
    {
        const std::string reply = Next(asker);
        if (reply.substr(0, 2) != "\x02\x04")
        {
            ADD_FAILURE() << "reply " << i << ": " << reply.substr(0, 20);
            break;
        }
        ++replies;
    }
    RecordProperty("user_list_replies", replies);
    EXPECT_EQ(replies, Requests * (Players + 1));
    ExpectNothingQueued(asker);
}
