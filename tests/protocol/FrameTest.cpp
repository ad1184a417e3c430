// The frame reader and writer over a real loopback connection: frames split across sends or
// sharing one, the length bound, the deadline and a lost connection (this program also runs
// under Wine).
#include <CaseLabel.h>
#include <Loopback.h>
#include <ShowRead.h>

#include <protocol/Frame.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

constexpr int ReplyMs = 5000;
constexpr int QuietMs = 100;

// One case: what the peer does and what each read gives (at file scope, where the label
// printer finds it).
struct Step
{
    std::string send;        // bytes the peer sends first ("" sends nothing)
    bool closeAfter = false; // then the peer closes
    int timeoutMs = ReplyMs; // how long the read may wait
    std::string expected;    // what the read gives, as ShowRead shows it
};

struct FrameCase
{
    std::string label;
    std::vector<Step> steps;
};

namespace
{
using protocol::FrameReader;

constexpr std::size_t Bound = 8;

class FrameReaderTest : public testing::TestWithParam<FrameCase>
{
};

TEST_P(FrameReaderTest, ReadsWhatThePeerSent)
{
    std::string error;
    LoopbackPair pair = LoopbackPair::Open(error);
    ASSERT_TRUE(pair.server.IsOpen()) << error;
    FrameReader reader(Bound);
    for (const Step &step : GetParam().steps)
    {
        if (!step.send.empty())
        {
            ASSERT_TRUE(
                net::Send(pair.client.Get(), step.send.data(), static_cast<int>(step.send.size())));
        }
        if (step.closeAfter)
            pair.client.Close();
        EXPECT_EQ(ShowRead(reader.Read(pair.server.Get(), step.timeoutMs)), step.expected)
            << "after sending " << step.send.size() << " bytes";
    }
}

const std::string Zero(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameReaderTest,
    testing::Values(
        FrameCase{"OneFrame", {{"hello" + Zero, false, ReplyMs, "hello"}}},
        FrameCase{"EmptyFrame", {{Zero, false, ReplyMs, ""}}},
        FrameCase{"TwoFramesInOneSend",
                  {{"ab" + Zero + "cd" + Zero, false, ReplyMs, "ab"}, {"", false, ReplyMs, "cd"}}},
        FrameCase{"SplitFrameWaitsForItsEnd",
                  {{"hel", false, QuietMs, "<timed out>"}, {"lo" + Zero, false, ReplyMs, "hello"}}},
        FrameCase{"ExactlyTheBound", {{"12345678" + Zero, false, ReplyMs, "12345678"}}},
        FrameCase{"OnePastTheBound", {{"123456789" + Zero, false, ReplyMs, "<too long>"}}},
        FrameCase{"PastTheBoundWithoutAnEnd",
                  {{"123456789", false, ReplyMs, "<too long>"},
                   {"" + Zero + "ok" + Zero, false, ReplyMs, "<too long>"}}},
        FrameCase{"FramesBeforeATooLongOneStillCome",
                  {{"ok" + Zero + "123456789", false, ReplyMs, "ok"},
                   {"", false, ReplyMs, "<too long>"}}},
        FrameCase{"LostConnectionMidFrame", {{"abc", true, ReplyMs, "<closed>"}}},
        FrameCase{"LostConnectionAfterAFrame",
                  {{"abc" + Zero, true, ReplyMs, "abc"}, {"", false, ReplyMs, "<closed>"}}},
        FrameCase{"NothingAtAll", {{"", false, QuietMs, "<timed out>"}}}),
    ByLabel());

TEST(FrameWriter, AddsOneTerminatorAndRefusesNothingItIsGiven)
{
    EXPECT_EQ(protocol::Frame("ab"), "ab" + Zero);
    EXPECT_EQ(protocol::Frame(""), Zero);
    std::string backlog = "x" + Zero;
    protocol::AppendFrame(backlog, "yz");
    EXPECT_EQ(backlog, "x" + Zero + "yz" + Zero);
    EXPECT_TRUE(protocol::IsFrameable("ab"));
    EXPECT_FALSE(protocol::IsFrameable("a" + Zero + "b"));

    std::string error;
    LoopbackPair pair = LoopbackPair::Open(error);
    ASSERT_TRUE(pair.server.IsOpen()) << error;
    ASSERT_TRUE(protocol::SendFrame(pair.client.Get(), "one"));
    ASSERT_TRUE(protocol::SendFrame(pair.client.Get(), ""));
    FrameReader reader;
    EXPECT_EQ(ShowRead(reader.Read(pair.server.Get(), ReplyMs)), "one");
    EXPECT_EQ(ShowRead(reader.Read(pair.server.Get(), ReplyMs)), "");
}
} // namespace
