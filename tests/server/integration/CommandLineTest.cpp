// The server's command line: help and version print and end, anything unknown ends with the
// usage, and --port moves every port so that lobbies on two bases run side by side.
#include "ServerFixture.h"

#include <algorithm>

using lobby::ClientOptions;
using lobby::LobbyClient;

// At namespace scope, where the fixture's printer of labelled cases finds it.
struct ArgumentCase
{
    const char *label;
    std::vector<std::string> arguments;
    int exitCode;
    // Compared as a prefix, so "" matches whatever was printed: the refused cases leave standard
    // output unchecked.
    const char *output;    // the start of standard output
    const char *complaint; // on standard error before the usage line; none when ""
};

namespace
{

constexpr int StartUpMs = 30000; // a first start under Wine is slow
const std::string UsageLine = "usage: server [--port BASE] [--bind ADDR] | --help | --version\n";

// The expected texts end their lines with "\n", while a Windows program may write "\r\n". Dropping
// each '\r' lets one exact comparison serve both: "a\r\n" becomes "a\n".
std::string WithoutReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Derives straight from TestWithParam, since each case starts its own process with its own
// arguments and sees it end.
class ServerArgumentTest : public ::testing::TestWithParam<ArgumentCase>
{
};

TEST_P(ServerArgumentTest, PrintsAndEndsWithoutServing)
{
    const ArgumentCase &c = GetParam();
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(error, c.arguments)) << error;
    // The exit comes first: until then there is no exit code to compare and the output could still
    // grow.
    ASSERT_TRUE(server.WaitForExit(StartUpMs)) << server.Log();
    EXPECT_EQ(server.ExitCode(), c.exitCode);
    // rfind from position 0 can match nowhere but at the start, so the result is 0 for a matching
    // prefix and npos otherwise.
    EXPECT_EQ(server.Log().rfind(c.output, 0), 0u) << server.Log();
    const std::string complaint = c.complaint;
    EXPECT_EQ(WithoutReturns(server.ErrorOutput()),
              complaint.empty() ? "" : "server: " + complaint + "\n" + UsageLine);
}

// UDP ports start at base + 12, so the last of the ten slots uses base + 21. A base of 9978 ends
// at 9999; 9979 would need 10000, a fifth digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerArgumentTest,
    ::testing::Values(
        ArgumentCase{"Help", {"--help"}, 0, "usage: server [--port BASE]", ""},
        ArgumentCase{"HelpAfterAPort", {"--port", "6555", "-h"}, 0, "usage: server", ""},
        ArgumentCase{"Version", {"--version"}, 0, "server 1.0.0\n", ""},
        ArgumentCase{"Unknown", {"--verbose"}, 2, "", "unknown argument --verbose"},
        ArgumentCase{"Word", {"start"}, 2, "", "unknown argument start"},
        ArgumentCase{"PortWithoutValue", {"--port"}, 2, "", "--port needs a value"},
        // Every port stays four digits, as the wire carries them.
        ArgumentCase{
            "PortTooLow", {"--port", "999"}, 2, "", "--port takes a number from 1000 to 9978"},
        ArgumentCase{
            "PortTooHigh", {"--port", "9979"}, 2, "", "--port takes a number from 1000 to 9978"},
        ArgumentCase{
            "PortNotANumber", {"--port", "55x"}, 2, "", "--port takes a number from 1000 to 9978"},
        ArgumentCase{"BindNotAnAddress",
                     {"--bind", "1.2.3.256"},
                     2,
                     "",
                     "--bind takes an IPv4 address such as 127.0.0.1"}),
    ByLabel());

// A lobby's ports lie between its base and base + 21, so 6555 to 6576 stays clear of the second
// lobby at 7555.
constexpr int MovedBase = 6555;
constexpr int OtherBase = 7555;

ClientOptions At(int base)
{
    ClientOptions options;
    options.setupPort = base;
    return options;
}

class MovedBaseTest : public ServerTest
{
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the arguments are in place by
    // then.
    MovedBaseTest()
    {
        serverArguments_ = {"--port", std::to_string(MovedBase), "--bind", "127.0.0.1"};
    }
};

TEST_F(MovedBaseTest, TwoClientsPlayAGameOnTheMovedPorts)
{
    EXPECT_TRUE(LogShows({"Initializing socket connection: ports# <6555> connection setup\n"}));
    std::unique_ptr<LobbyClient> alice = Connect("alice", At(MovedBase));
    std::unique_ptr<LobbyClient> bob = Connect("bob", At(MovedBase));
    ASSERT_TRUE(alice && bob);
    // Own ports start at base + 2 and UDP ports at base + 12, each plus the slot: bob in slot 1
    // gets 6558 and 6568.
    EXPECT_EQ(alice->OwnPort(), MovedBase + 2);
    EXPECT_EQ(bob->OwnPort(), MovedBase + 3);
    ASSERT_NO_FATAL_FAILURE(StartGame({alice.get(), bob.get()}));
    EXPECT_EQ(bob->UdpPort(), MovedBase + 13);

    ASSERT_TRUE(alice->SendDatagram(Datagram(1)));
    ASSERT_TRUE(bob->SendDatagram(Datagram(2)));
    EXPECT_EQ(NextDatagram(*alice), Datagram(2));
    EXPECT_EQ(NextDatagram(*bob), Datagram(1));
}

TEST_F(MovedBaseTest, TwoLobbiesOnTwoBasesRunSideBySide)
{
    ServerProcess other;
    std::string error;
    ASSERT_TRUE(other.Start(error, {"--port", std::to_string(OtherBase)})) << error;
    // Connecting before this entry could find the second lobby's setup port not yet open.
    ASSERT_TRUE(other.WaitForLog("done.\n", StartUpMs)) << other.Log();

    std::unique_ptr<LobbyClient> here = Connect("here", At(MovedBase));
    auto there = std::make_unique<LobbyClient>(At(OtherBase));
    ASSERT_TRUE(here && there->Connect("there")) << there->Error();
    // Each lobby has its own first slot.
    EXPECT_EQ(here->Id(), 0);
    // With a slot table shared between the lobbies, the second client would get 1.
    EXPECT_EQ(there->Id(), 0);
    EXPECT_EQ(there->OwnPort(), OtherBase + 2);

    ASSERT_TRUE(here->SendChat("only here"));
    ASSERT_TRUE(there->SendChat("only there"));
    EXPECT_EQ(Next(*here), "\x01\x0d"
                           "only here");
    EXPECT_EQ(Next(*there), "\x01\x0d"
                            "only there");
    // Chat comes back to its sender, so each client has just read its own text. Silence after it
    // shows that the other lobby's chat did not cross over.
    EXPECT_EQ(Next(*here, QuietMs), "<timed out>");
    EXPECT_TRUE(other.WaitForLog("All done connecting user 0there\n", ReplyMs));
    EXPECT_EQ(server_.Log().find("there"), std::string::npos);
    there->Disconnect();
    other.Stop();
    // Asked after Stop, so it tells whether the second lobby had ended by itself while the first
    // was serving.
    EXPECT_FALSE(other.ExitedEarly());
}

} // namespace
