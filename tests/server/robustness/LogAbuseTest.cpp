// The server's log under abuse: a console that stops reading it (a stopped pager) must not stall
// the lobby, and nothing a client sends may reach the operator's terminal as a control.
#include "ProcessProbe.h"
#include "ServerFixture.h"

#include <chrono>
#include <csignal>
#include <thread>

using lobby::LobbyClient;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto PauseTime = std::chrono::seconds(10);
constexpr auto ChatEvery = std::chrono::milliseconds(100);
// At ten a second, under the chat allowance; each brings some 6 KB of log.
constexpr std::size_t ChatLength = 1500;

// Stops a process for as long as it is held; it goes on again whatever ends the test.
class Stopped
{
public:
    explicit Stopped(pid_t pid) : pid_(pid) { kill(pid_, SIGSTOP); }
    ~Stopped() { Resume(); }
    Stopped(const Stopped &) = delete;
    Stopped &operator=(const Stopped &) = delete;
    void Resume()
    {
        if (pid_ > 0)
            kill(pid_, SIGCONT);
        pid_ = -1;
    }

private:
    pid_t pid_;
};
} // namespace

// The server's standard output goes through a pager of its own (cat) before it reaches the
// test, so that the test can stop the pager as an operator would.
class PagedLogTest : public ServerTest
{
protected:
    void SetUp() override
    {
        std::vector<std::string> command = {"bash", "-c", "exec \"$@\" > >(exec cat)", "bash"};
        for (const std::string &word : CommandFromEnvironment("GAMEKIT_SERVER"))
            command.push_back(word);
        std::string error;
        ASSERT_TRUE(server_.ChildProcess::Start(command, false, error)) << error;
        ASSERT_TRUE(server_.WaitForLog("done.\n", ReplyMs)) << server_.ErrorOutput();
    }

    static pid_t Pager()
    {
        const std::vector<pid_t> children = ChildrenOf(NewestChild());
        return children.size() == 1 ? children.front() : -1;
    }
};

TEST_F(PagedLogTest, StoppedConsoleStallsNobody)
{
    const pid_t pager = Pager();
    ASSERT_GT(pager, 0) << "the pager cannot be found";
    std::unique_ptr<LobbyClient> alice = Connect("alice");
    std::unique_ptr<LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(alice && bob);

    Stopped stopped(pager);
    int sent = 0;
    int served = 0;
    for (const Clock::time_point end = Clock::now() + PauseTime; Clock::now() < end; ++sent)
    {
        const std::string text = std::to_string(sent) + std::string(ChatLength, 'c');
        ASSERT_TRUE(alice->SendChat(text));
        if (Next(*bob) != "\x01\x0d" + text)
            break;
        ++served;
        std::this_thread::sleep_for(ChatEvery);
    }
    stopped.Resume();
    RecordProperty("chats_served_while_stopped", served);
    EXPECT_EQ(served, sent);
    EXPECT_TRUE(LogShows({"entries were dropped)\n"}));
    ASSERT_TRUE(alice->SendChat("after"));
    EXPECT_EQ(Next(*bob), "\x01\x0d"
                          "after");
    EXPECT_TRUE(LogShows({"entries were dropped)\n", "bob is sent the following<\x01\x0d"
                                                     "after>\n"}));
}

// How a text from a client could forge a log line or act on the terminal, and how it shows.
struct ForgedTextCase
{
    const char *label;
    enum class Via
    {
        Name,
        Chat,
        GameNames,
        ReadyText,
    } via;
    std::string text;
    std::string shown; // a log entry (or part of one) that shows the text escaped
};

class ForgedTextTest : public ServerTest, public ::testing::WithParamInterface<ForgedTextCase>
{
};

TEST_P(ForgedTextTest, ShowsEscapedInTheLog)
{
    const ForgedTextCase &c = GetParam();
    // Not the fixture's Connect: it would look for the name in the log as it was sent.
    auto client = std::make_unique<LobbyClient>();
    ASSERT_TRUE(client->Connect(c.via == ForgedTextCase::Via::Name ? c.text : "plain"))
        << client->Error();
    switch (c.via)
    {
    case ForgedTextCase::Via::Name:
        break;
    case ForgedTextCase::Via::Chat:
        ASSERT_TRUE(client->SendChat(c.text));
        ASSERT_EQ(Next(*client), "\x01\x0d" + c.text);
        break;
    case ForgedTextCase::Via::GameNames:
        ASSERT_TRUE(client->CreateGame(c.text.substr(0, 9), c.text.substr(9), 2));
        break;
    case ForgedTextCase::Via::ReadyText:
        ASSERT_TRUE(client->CreateGame("g", "m", 2));
        ASSERT_TRUE(client->Ready(c.text));
        // A game of one ready player starts at once.
        ASSERT_EQ(Next(*client), "\x02\x10m");
        ASSERT_EQ(Next(*client).substr(0, 2), "\x02\x11");
        break;
    }
    ExpectNothingQueued(*client);
    EXPECT_TRUE(LogShows({c.shown}));
    const std::string log = server_.Log();
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << "an escape reached the log raw";
    EXPECT_EQ(log.find("\ntotal = 9\n"), std::string::npos) << "a forged line";
}

INSTANTIATE_TEST_SUITE_P(Cases, ForgedTextTest,
                         ::testing::Values(
                             ForgedTextCase{
                                 "NameForgingTheUserList", ForgedTextCase::Via::Name,
                                 "x\nID: 5   Name: admin\ntotal = 9",
                                 "ID: 0   Name: x^JID: 5   Name: admin^Jtotal = 9\ntotal = 1\n"},
                             ForgedTextCase{"ChatClearingTheScreen", ForgedTextCase::Via::Chat,
                                            "\x1b[2J\x1b[Hhi", "^[[2J^[[Hhi"},
                             ForgedTextCase{"GameAndMapNames", ForgedTextCase::Via::GameNames,
                                            "g\x1b]0;own\x07m\x1b[5m\ntotal = 9",
                                            "here is mapname val: m^[[5m^Jtotal = 9\n"},
                             ForgedTextCase{"ReadyText", ForgedTextCase::Via::ReadyText,
                                            "r\x1b"
                                            "c\ntotal = 9",
                                            "r^[c^Jtotal = 9"}),
                         ByLabel());
