// lobby-client at a terminal: a pseudo-terminal stands in for the user's, so that the line
// editor is on. What arrives while a line is half typed is written above it, and the line is
// drawn again whole; the prompt follows the user into a game; colour is on unless NO_COLOR says
// otherwise.
#include "ServerFixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int StartUpMs = 30000;

// lobby-client with a pseudo-terminal as its standard input and output.
class TerminalClient
{
public:
    TerminalClient(const std::string &name, bool colour)
    {
        pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0)
        {
            setenv("TERM", "xterm", 1);
            if (colour)
            {
                unsetenv("NO_COLOR");
            }
            else
            {
                setenv("NO_COLOR", "1", 1);
            }
            execl(LOBBY_CLIENT_PROGRAM, LOBBY_CLIENT_PROGRAM, "--name", name.c_str(), nullptr);
            _exit(127);
        }
    }

    ~TerminalClient()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (terminal_ >= 0)
        {
            close(terminal_);
        }
    }

    void Type(const std::string &keys) const
    {
        EXPECT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // True once the screen output holds text after what earlier waits consumed; consumes up to
    // the end of it.
    bool Shows(const std::string &text, int timeoutMs = ReplyMs)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            const std::size_t at = output_.find(text, consumed_);
            if (at != std::string::npos)
            {
                consumed_ = at + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
            {
                return false;
            }
        }
    }

    // The exit status once the client has ended by itself, -1 if it does not within the time.
    int Exit(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10)
        {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
            {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ReadSome(10); // a client blocked on a full terminal would never end
        }
        return -1;
    }

    const std::string &Output() const { return output_; }

private:
    // Adds what the client writes within timeoutMs; false when nothing came.
    bool ReadSome(int timeoutMs)
    {
        pollfd wait{terminal_, POLLIN, 0};
        if (poll(&wait, 1, timeoutMs) <= 0)
        {
            return false;
        }
        char chunk[4096];
        const ssize_t got = read(terminal_, chunk, sizeof chunk);
        if (got <= 0)
        {
            return false;
        }
        output_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    std::string output_;
    std::size_t consumed_ = 0;
};

class LineEditorTest : public ServerTest
{
protected:
    void SetUp() override
    {
        if (!CommandFromEnvironment("GAMEKIT_CLIENT").empty())
        {
            GTEST_SKIP() << "the client under test reads plain lines";
        }
        ServerTest::SetUp();
    }
};

TEST_F(LineEditorTest, IncomingLinesGoAboveTheLineBeingTyped)
{
    TerminalClient alice("alice", false);
    ASSERT_TRUE(alice.Shows("lobby> ", StartUpMs)) << alice.Output();
    std::unique_ptr<lobby::LobbyClient> bob = Connect("bob");
    ASSERT_TRUE(bob);

    alice.Type("half typed");
    ASSERT_TRUE(alice.Shows("half typed"));
    ASSERT_TRUE(bob->SendChat("bob: hi \x1b]0;owned\x07"));
    // The typed line is wiped, the chat written, and the prompt and the line drawn again.
    EXPECT_TRUE(alice.Shows("\r\x1b[Kchat bob: hi ^[]0;owned^G\r\nlobby> half typed"))
        << alice.Output();
    EXPECT_EQ(Next(*bob), "\x01\x0d"
                          "bob: hi \x1b]0;owned\x07");

    alice.Type(" line\r");
    EXPECT_EQ(Next(*bob), "\x01\x0d"
                          "alice: half typed line");
    alice.Type("/create duel dust 2\r");
    EXPECT_TRUE(alice.Shows("created game 0 (duel) on map dust for 2 players"));
    EXPECT_TRUE(alice.Shows("duel (1/2)> ")) << alice.Output();
    alice.Type("\x04"); // the end of input: the client leaves the lobby
    EXPECT_EQ(alice.Exit(StartUpMs), 0);
    EXPECT_EQ(alice.Output().find("\x1b[3"), std::string::npos) << "coloured under NO_COLOR";
    EXPECT_TRUE(LogShows({"User #0 quit!\n"}));
}

TEST_F(LineEditorTest, AnswersAreColouredAtATerminal)
{
    TerminalClient alice("alice", true);
    EXPECT_TRUE(alice.Shows("\x1b[32mconnected to 127.0.0.1 as alice (user 0)\x1b[0m", StartUpMs))
        << alice.Output();
    alice.Type("/ready\r");
    EXPECT_TRUE(alice.Shows("\x1b[31merror: you are in no game: /create or /join one first\x1b[0m"))
        << alice.Output();
    alice.Type("/quit\r");
    EXPECT_EQ(alice.Exit(StartUpMs), 0);
}

} // namespace
