// lobby-client run as a program in scripted mode against the real server: two users meet, chat
// and play through a game; typed mistakes are refused without reaching the server; bad command
// lines and a lost server end the program with their exit statuses.
#include "ServerFixture.h"

#include <client/Framing.h>

#include <memory>
#include <sstream>

// At namespace scope, where the fixture's printer of labelled cases finds it.
struct UsageCase
{
    const char *label;
    std::vector<std::string> arguments;
    const char *complaint;
};

namespace
{

constexpr int StartUpMs = 30000; // a first start under Wine is slow
constexpr int ExitOk = 0;
constexpr int ExitConnection = 1;
constexpr int ExitUsage = 2;

std::vector<std::string> ClientCommand(const std::vector<std::string> &arguments)
{
    std::vector<std::string> command = CommandFromEnvironment("GAMEKIT_CLIENT");
    if (command.empty())
    {
        command.push_back(LOBBY_CLIENT_PROGRAM);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

bool HasLine(const std::string &output, const std::string &line)
{
    std::istringstream lines(output);
    for (std::string each; std::getline(lines, each);)
    {
        if (each == line)
        {
            return true;
        }
    }
    return false;
}

// One lobby-client, fed line by line on its standard input.
class ClientProcess : public ChildProcess
{
public:
    explicit ClientProcess(const std::vector<std::string> &arguments)
    {
        std::string error;
        EXPECT_TRUE(Start(ClientCommand(arguments), true, error)) << error;
    }

    void Type(const std::string &line) { EXPECT_TRUE(WriteInput(line + "\n")) << line; }

    // True once the whole line has appeared on standard output.
    bool Shows(const std::string &line, int timeoutMs = ReplyMs) const
    {
        return WaitUntil([&](const std::string &output) { return HasLine(output, line); },
                         timeoutMs);
    }
};

class LobbyClientProgramTest : public ServerTest
{
protected:
    // A client that has made the whole handshake as user id.
    std::unique_ptr<ClientProcess> Connected(const std::string &name, int id)
    {
        auto client =
            std::make_unique<ClientProcess>(std::vector<std::string>{"--script", "--name", name});
        EXPECT_TRUE(client->Shows(Greeting(name, id), StartUpMs))
            << client->Output() << client->ErrorOutput();
        return client;
    }

    static std::string Greeting(const std::string &name, int id)
    {
        return "connected to 127.0.0.1 as " + name + " (user " + std::to_string(id) + ")";
    }

    static void ExpectExit(ClientProcess &client, int status)
    {
        ASSERT_TRUE(client.WaitForExit(StartUpMs)) << client.Output();
        EXPECT_EQ(client.ExitCode(), status) << client.ErrorOutput();
    }
};

TEST_F(LobbyClientProgramTest, TwoUsersMeetChatAndPlayAGame)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    std::unique_ptr<ClientProcess> bob = Connected("bob", 1);

    bob->Type("hello alice");
    ASSERT_TRUE(alice->Shows("chat bob: hello alice"));
    alice->Type("/create duel dust 2");
    alice->Type("/users"); // lists alice only once her game exists
    ASSERT_TRUE(alice->Shows("user 0 alice"));
    bob->Type("/games");
    bob->Type("/join 0");
    ASSERT_TRUE(bob->Shows("joined game 0, for 2 players"));
    alice->Type("good luck");
    ASSERT_TRUE(bob->Shows("chat alice: good luck"));
    alice->Type("/ready red tank");
    bob->Type("/ready blue tank");
    ASSERT_TRUE(alice->Shows("player 1 bob (blue tank) on udp port 5568"));
    alice->Type("/damage 1 30");
    ASSERT_TRUE(bob->Shows("damage: user 1 (bob) has health 70"));
    bob->Type("/users");
    ASSERT_TRUE(bob->Shows("user 1 bob (ready: blue tank)"));
    alice->CloseInput(); // the end of the script: its replies are shown, then it quits
    bob->Type("/quit");
    ExpectExit(*alice, ExitOk);
    ExpectExit(*bob, ExitOk);

    const std::string start = "game started on map dust\n"
                              "player 0 alice (red tank) on udp port 5567\n"
                              "player 1 bob (blue tank) on udp port 5568\n"
                              "damage: user 1 (bob) has health 70\n";
    EXPECT_EQ(alice->Output(), Greeting("alice", 0) + "\n" +
                                   "chat bob: hello alice\n"
                                   "users in your game:\n"
                                   "user 0 alice\n"
                                   "chat alice: good luck\n" +
                                   start);
    EXPECT_EQ(bob->Output(), Greeting("bob", 1) + "\n" +
                                 "chat bob: hello alice\n"
                                 "games:\n"
                                 "game 0 duel\n"
                                 "joined game 0, for 2 players\n"
                                 "chat alice: good luck\n" +
                                 start +
                                 "users in your game:\n"
                                 "user 0 alice (ready: red tank)\n"
                                 "user 1 bob (ready: blue tank)\n");
    EXPECT_EQ(alice->ErrorOutput() + bob->ErrorOutput(), "");
    // Both left by QUIT, not by dropping the connection.
    EXPECT_TRUE(LogShows({"User #0 quit!\n"}));
    EXPECT_TRUE(LogShows({"User #1 quit!\n"}));
}

TEST_F(LobbyClientProgramTest, MistakesAreRefusedWithoutReachingTheServer)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    const std::string log = server_.Log();
    alice->Type("/bogus");
    alice->Type("/join 10");
    alice->Type("/create a-longer-game-name-than-fits dust 2");
    alice->Type("/create duel dust 1");
    alice->Type("/damage 1 200");
    alice->Type(std::string(lobby::MaxMessageLength, 'x'));
    alice->Type("/games");
    alice->CloseInput();
    ExpectExit(*alice, ExitOk);

    EXPECT_EQ(alice->Output(),
              Greeting("alice", 0) + "\n" +
                  "error: unknown command /bogus (/help lists the commands)\n"
                  "error: usage: /join N (join game N (0-9))\n"
                  "error: game and map names are at most 19 characters\n"
                  "error: usage: /create NAME MAP PLAYERS (create a game for 2-10 players and "
                  "join it (names up to 19 characters))\n"
                  "error: usage: /damage ID AMOUNT (take AMOUNT (up to 127) off user ID's "
                  "health; a negative AMOUNT heals)\n"
                  "error: the request is longer than the server accepts (4096 bytes)\n"
                  "games:\n");
    // The game list, the request that waits for its reply, and QUIT.
    ASSERT_TRUE(LogShows({"User #0 quit!\n"}));
    EXPECT_EQ(Occurrences(server_.Log(), "I got this: ") - Occurrences(log, "I got this: "), 3);
}

TEST_F(LobbyClientProgramTest, LosingTheServerEndsTheClientWithAnError)
{
    std::unique_ptr<ClientProcess> carol = Connected("carol", 0);
    server_.Stop();
    ExpectExit(*carol, ExitConnection);
    EXPECT_EQ(carol->ErrorOutput(), "lobby-client: lost the connection to the server\n");

    ClientProcess dave({"--script", "--name", "dave"});
    ExpectExit(dave, ExitConnection);
    EXPECT_EQ(dave.ErrorOutput().rfind("lobby-client: cannot connect to 127.0.0.1: ", 0), 0u)
        << dave.ErrorOutput();
}

class LobbyClientUsageTest : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(LobbyClientUsageTest, BadCommandLineGivesTheUsageLine)
{
    ClientProcess client(GetParam().arguments);
    ASSERT_TRUE(client.WaitForExit(StartUpMs));
    EXPECT_EQ(client.ExitCode(), ExitUsage);
    EXPECT_EQ(client.ErrorOutput(),
              "lobby-client: " + std::string(GetParam().complaint) +
                  "\nusage: lobby-client --name NAME [--host ADDR] [--script] [--trace]\n");
    EXPECT_EQ(client.Output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LobbyClientUsageTest,
    ::testing::Values(
        UsageCase{"NoName", {"--script"}, "--name is required"},
        UsageCase{"NoValue", {"--name"}, "--name needs a value"},
        UsageCase{"UnknownOption", {"--name", "a", "--port", "1"}, "unknown argument --port"},
        UsageCase{"NameWithLineFeed", {"--name", "a\nb"}, "a name cannot hold a line feed"}),
    ByLabel());

} // namespace
