// lobby-client run as a program in scripted mode against the real server: two users meet, chat
// and play through a game, and every command answers; what comes from the network is shown with
// its control characters made visible; typed mistakes are refused without reaching the server;
// bad command lines and a lost server end the program with their exit statuses.
#include "ServerFixture.h"

#include <client/Framing.h>

#include <memory>
#include <sstream>

// At namespace scope, where the fixture's printer of labelled cases finds it.
struct UsageCase
{
    const char *label;
    std::vector<std::string> arguments;
    // The text expected after "lobby-client: " on the first line of standard error, without its
    // line end.
    std::string complaint;
};

namespace
{

using lobby::LobbyClient;

// Bounds the wait for a scripted client's greeting and every wait for an exit; other lines get the
// ReplyMs default of Shows.
constexpr int StartUpMs = 30000; // a first start under Wine is slow
constexpr int ExitOk = 0;
// Covers both a connection that could not be made and one lost later.
constexpr int ExitConnection = 1;
constexpr int ExitUsage = 2;

// The command in GAMEKIT_CLIENT, when there is one, replaces the built program. The arguments go
// at its end, so a command of several words, such as a launcher followed by the program, keeps its
// own words in front.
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

// Compares whole lines, not parts of them: "sent datagram 0a 0b" does not count as "datagram 0a
// 0b", and "user 0 alice" is not found in "user 0 alice, health 100".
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

// The bytes that a terminal could take as a command: all but the line ends.
bool HasRawControl(const std::string &output)
{
    for (const char c : output)
    {
        const auto byte = static_cast<unsigned char>(c);
        // What passes is printable ASCII and the line feed. Tab and carriage return lie below 0x20
        // and count as raw, 0x7f is Delete, and the bytes above it include eight-bit controls such
        // as 0x9b as well as the bytes of UTF-8 letters.
        if ((byte < 0x20 && byte != '\n') || byte >= 0x7f)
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
    // Starts the program during construction. A constructor cannot use the ASSERT macros, which
    // return from the function, so a failed start is recorded and the object exists all the same.
    explicit ClientProcess(const std::vector<std::string> &arguments)
    {
        std::string error;
        EXPECT_TRUE(Start(ClientCommand(arguments), true, error)) << error;
    }

    // Adds the line end itself and does not wait for an answer. Where another client depends on
    // the effect, the test has to wait with Shows first.
    void Type(const std::string &line) { EXPECT_TRUE(WriteInput(line + "\n")) << line; }

    // True once the whole line has appeared on standard output.
    bool Shows(const std::string &line, int timeoutMs = ReplyMs) const
    {
        // HasLine searches the output it is handed from the beginning, so a line that is already
        // there satisfies the wait at once. To wait for a later event, pick a line that has not
        // been printed before.
        return WaitUntil([&](const std::string &output) { return HasLine(output, line); },
                         timeoutMs);
    }
};

// Connected starts a client and waits for its greeting, Finish ends its input and checks how it
// left. User ids follow the order of connecting, from 0, and the greeting contains the id, so
// tests connect their clients one after another and pass the ids in that order.
class LobbyClientProgramTest : public ServerTest
{
protected:
    // A client that has made the whole handshake as user id.
    std::unique_ptr<ClientProcess> Connected(const std::string &name, int id,
                                             std::vector<std::string> arguments = {})
    {
        // The caller's own options stay in front: {"--port", "6555"} becomes --port 6555 --script
        // --name alice.
        arguments.insert(arguments.end(), {"--script", "--name", name});
        auto client = std::make_unique<ClientProcess>(arguments);
        // EXPECT and not ASSERT, because this function returns a value. After a failure the caller
        // still gets a client that it can dereference.
        EXPECT_TRUE(client->Shows(Greeting(name, id), StartUpMs))
            << client->Output() << client->ErrorOutput();
        return client;
    }

    // Names no port, so the same text holds for a server moved to other ports.
    static std::string Greeting(const std::string &name, int id)
    {
        return "connected to 127.0.0.1 as " + name + " (user " + std::to_string(id) + ")";
    }

    // Ends the script and expects the client to leave by itself with its replies all shown.
    static void Finish(ClientProcess &client, int status = ExitOk)
    {
        // The end of input is what ends the session. Lines typed earlier are still answered, which
        // lets tests compare the whole output afterwards.
        client.CloseInput();
        // A failure here returns from Finish only; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(client.WaitForExit(StartUpMs)) << client.Output();
        EXPECT_EQ(client.ExitCode(), status) << client.ErrorOutput();
    }
};

// Each Shows holds one client back until the other's step has taken effect. That puts the lines of
// both transcripts in one fixed order, so that they can be compared whole at the end.
TEST_F(LobbyClientProgramTest, TwoUsersMeetChatAndPlayAGame)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    std::unique_ptr<ClientProcess> bob = Connected("bob", 1);

    bob->Type("hello alice");
    ASSERT_TRUE(alice->Shows("chat bob: hello alice"));
    alice->Type("/create duel dust 2");
    alice->Type("/who");
    // The answer to /who proves that the game exists, which bob's /games and /join need. It also
    // has to come before bob joins, or the list would hold him too.
    ASSERT_TRUE(alice->Shows("user 0 alice, health 100"));
    bob->Type("/games");
    bob->Type("/join 0");
    ASSERT_TRUE(bob->Shows("joined game 0 (duel), for 2 players: alice, bob"));
    alice->Type("good luck");
    ASSERT_TRUE(bob->Shows("chat alice: good luck"));
    ASSERT_TRUE(alice->Shows("chat alice: good luck")); // chat has no answer to wait for
    alice->Type("/ready red tank");
    // Alice is ready before bob types /ready, so it is bob's command that starts the game, and her
    // ready line comes before the start lines.
    ASSERT_TRUE(alice->Shows("ready in game 0 (duel); it starts once every player is ready"));
    bob->Type("/ready blue tank");
    // The udp port goes up with the user id: 5567 for user 0, 5568 for user 1.
    ASSERT_TRUE(alice->Shows("player 1 bob (blue tank) on udp port 5568"));
    alice->Type("/damage 1 30");
    // Health starts at 100, and 100 - 30 leaves 70.
    ASSERT_TRUE(bob->Shows("damage: user 1 (bob) has health 70"));
    bob->Type("/who");
    ASSERT_TRUE(bob->Shows("user 1 bob (ready: blue tank), health 70"));
    // Takes the remaining 70, and at health 0 bob is put out of the game.
    alice->Type("/damage 1 70");
    ASSERT_TRUE(bob->Shows("you are out of game 0 (duel): back in the lobby"));
    bob->Type("/who");
    // The game still counts because alice is in it. She may finish only after this line, since a
    // game disappears once its last player has left.
    ASSERT_TRUE(bob->Shows("games: 1 (/games lists them)"));
    ASSERT_NO_FATAL_FAILURE(Finish(*alice));
    bob->Type("/quit");
    ASSERT_NO_FATAL_FAILURE(Finish(*bob));

    // The lines that both clients receive alike, from the start of the game to the first damage
    // report.
    const std::string start = "game 0 (duel) started on map dust\n"
                              "player 0 alice (red tank) on udp port 5567\n"
                              "player 1 bob (blue tank) on udp port 5568\n"
                              "damage: user 1 (bob) has health 70\n";
    // Comparing the whole text also rules out extra lines. Alice is told nothing when bob joins,
    // and she gets her own chat line back like any other.
    EXPECT_EQ(alice->Output(),
              Greeting("alice", 0) + "\n" +
                  "chat bob: hello alice\n"
                  "created game 0 (duel) on map dust for 2 players; others join with /join 0\n"
                  "players of game 0 (duel):\n"
                  "user 0 alice, health 100\n"
                  "chat alice: good luck\n"
                  "ready in game 0 (duel); it starts once every player is ready\n" +
                  start +
                  "damage: user 1 (bob) has health 0\n"
                  "user 1 (bob) is out of the game\n");
    EXPECT_EQ(bob->Output(), Greeting("bob", 1) + "\n" +
                                 "chat bob: hello alice\n"
                                 "games:\n"
                                 "game 0 duel\n"
                                 "joined game 0 (duel), for 2 players: alice, bob\n"
                                 "chat alice: good luck\n"
                                 "ready in game 0 (duel); it starts once every player is ready\n" +
                                 start +
                                 "players of game 0 (duel):\n"
                                 "user 0 alice (ready: red tank), health 100\n"
                                 "user 1 bob (ready: blue tank), health 70\n"
                                 "damage: user 1 (bob) has health 0\n"
                                 "you are out of game 0 (duel): back in the lobby\n"
                                 "you are in the lobby; the server lists the players of your own "
                                 "game only\n"
                                 "games: 1 (/games lists them)\n");
    // One comparison covers both clients. Refused commands are answered on standard output, so
    // standard error stays empty in a session that ends normally.
    EXPECT_EQ(alice->ErrorOutput() + bob->ErrorOutput(), "");
    // Both left by QUIT, not by dropping the connection.
    EXPECT_TRUE(LogShows({"User #0 quit!\n"}));
    // Alice left by the end of her input and bob by /quit; both ways give the same line in the
    // log.
    EXPECT_TRUE(LogShows({"User #1 quit!\n"}));
}

// Types everything at once and relies on the client answering in the order of the lines. Several
// commands come twice, before and after the game exists: /send 01 is refused at first and sent
// later, while /damage 5 10 is refused both times but for different reasons.
TEST_F(LobbyClientProgramTest, CommandsOutsideTheirPlaceSaySoWithoutSending)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    for (const char *line :
         {"/who", "/games", "/leave 0", "/ready red", "/damage 5 10", "/send 01", "/join 3",
          "/create duel dust 2", "/leave 3", "/join 0", "/create other map 3", "/ready",
          "/damage 5 10", "/send 01", "/leave", "/games"})
    {
        alice->Type(line);
    }
    ASSERT_NO_FATAL_FAILURE(Finish(*alice));
    // The game is made for 2 players yet starts with alice alone, because only the players who
    // have joined need to be ready. The one byte of /send 01 is padded with zeros to the 12 of a
    // datagram.
    EXPECT_EQ(alice->Output(),
              Greeting("alice", 0) + "\n" +
                  "you are in the lobby; the server lists the players of your own game only\n"
                  "games: 0 (/games lists them)\n"
                  "no games; /create NAME MAP PLAYERS makes one\n"
                  "error: you are in no game\n"
                  "error: you are in no game: /create or /join one first\n"
                  "error: you are in no game\n"
                  "error: datagrams go once your game has started\n"
                  "error: join refused: there is no game 3\n"
                  "created game 0 (duel) on map dust for 2 players; others join with /join 0\n"
                  "error: you are not in game 3 but in game 0 (duel)\n"
                  "error: you are already in game 0 (duel); /leave it first\n"
                  "error: you are already in game 0 (duel); /leave it first\n"
                  "ready in game 0 (duel); it starts once every player is ready\n"
                  "game 0 (duel) started on map dust\n"
                  "player 0 alice on udp port 5567\n"
                  "error: no damage done: user 5 is not a player of your game\n"
                  "sent datagram 01 00 00 00 00 00 00 00 00 00 00 00\n"
                  "left game 0 (duel)\n"
                  "no games; /create NAME MAP PLAYERS makes one\n");
    // Of the commands refused here only the join of game 3 and the damage report in the game
    // reached the server: one LEAVE_GAME, one READY, one CREATE_GAME in all.
    const std::string log = server_.Log();
    EXPECT_EQ(Occurrences(log, "quits game!\n"), 1);
    EXPECT_EQ(Occurrences(log, "here is name val: "), 1);
    // Counts only requests ending in byte 3, as /join 3 sends it. The later /join 0 is refused in
    // the client, as alice is already in a game.
    EXPECT_EQ(Occurrences(log, "Client wants to join a game: <\x01\x06\x03>"), 1);
}

// Alice and bob fill both places before carol tries, so each step waits for the one before it.
// Carol's message gives two possible reasons because the client cannot tell which one applies.
TEST_F(LobbyClientProgramTest, RefusalsSayWhyAsFarAsTheClientCanTell)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    std::unique_ptr<ClientProcess> bob = Connected("bob", 1);
    std::unique_ptr<ClientProcess> carol = Connected("carol", 2);
    alice->Type("/create duel dust 2");
    ASSERT_TRUE(
        alice->Shows("created game 0 (duel) on map dust for 2 players; others join with /join 0"));
    bob->Type("/join 0");
    ASSERT_TRUE(bob->Shows("joined game 0 (duel), for 2 players: alice, bob"));
    carol->Type("/join 0");
    ASSERT_TRUE(carol->Shows(
        "error: join refused: game 0 (duel) is full, or its players are getting ready or playing"));

    // Also shows that a refused command leaves the exit status at 0.
    ASSERT_NO_FATAL_FAILURE(Finish(*carol));
}

struct EscapeCase
{
    const char *label;
    // The raw bytes of one chat line, without the line end that Type adds.
    std::string typed;
    // The same line as the other client must print it, after "chat bob: ".
    std::string shown;
};

class EscapeTest : public LobbyClientProgramTest
{
};

// A byte below 0x20 becomes ^ and the character 0x40 higher: 0x1b gives ^[ and 0x0d gives ^M.
// Delete becomes ^?, and a byte from 0x80 up becomes \x with two hex digits, so a two-byte letter
// shows as two such groups. The 0x9b literals are split because a hex escape would otherwise take
// in the digits 31.
const EscapeCase EscapeCases[] = {
    {"Colour", "\x1b[31mred\x1b[0m", "^[[31mred^[[0m"},
    {"Title", "\x1b]0;owned\x07", "^[]0;owned^G"},
    {"ClearAndHome", "\x1b[2J\x1b[H", "^[[2J^[[H"},
    {"CursorUp", "a\x1b[1Ab", "a^[[1Ab"},
    {"CarriageReturn", "a\rb", "a^Mb"},
    {"Backspace", "ab\x08\x08", "ab^H^H"},
    {"Tab", "a\tb", "a^Ib"},
    {"Delete", "a\x7f", "a^?"},
    {"EightBitCsi",
     "\x9b"
     "31m",
     "\\x9b31m"},
    {"Utf8", "caf\xc3\xa9", "caf\\xc3\\xa9"},
};

TEST_F(EscapeTest, ChatIsShownWithEveryControlCharacterMadeVisible)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    std::unique_ptr<ClientProcess> bob = Connected("bob", 1);
    std::string expected = Greeting("alice", 0) + "\n";
    // Waiting inside the loop lets a failure name its case; the comparison after it then shows
    // that nothing else was printed in between.
    for (const EscapeCase &c : EscapeCases)
    {
        bob->Type(c.typed);
        expected += "chat bob: " + c.shown + "\n";
        ASSERT_TRUE(alice->Shows("chat bob: " + c.shown)) << c.label;
    }
    ASSERT_NO_FATAL_FAILURE(Finish(*alice));
    EXPECT_EQ(alice->Output(), expected);
    // Does not depend on the table: a raw control byte written into an expected text by mistake
    // would fail here too.
    EXPECT_FALSE(HasRawControl(alice->Output()));
}

// The second user is a LobbyClient used directly, because the program itself refuses a name with a
// control character. It puts escapes into the user name, the game name, the map name, the player
// text and a chat message.
TEST_F(EscapeTest, NamesGamesMapsAndPlayerTextsAreShownMadeVisible)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    // Another client, which checks nothing of what it sends.
    std::unique_ptr<LobbyClient> mallory = Connect("m\x1b[2Jx");
    ASSERT_TRUE(mallory);
    ASSERT_TRUE(mallory->CreateGame("\x1b[5mduel", "d\x1b[1mx", 2));
    ASSERT_NO_FATAL_FAILURE(ExpectNothingQueued(*mallory));
    alice->Type("/games");
    alice->Type("/join 0");
    // Alice must be in the game before the other player gets ready, since a player alone in a game
    // starts it by being ready.
    ASSERT_TRUE(alice->Shows("joined game 0 (^[[5mduel), for 2 players: alice, m^[[2Jx"));
    ASSERT_TRUE(mallory->Ready("\x1b]0;t\x07"));
    alice->Type("/ready red");
    ASSERT_TRUE(alice->Shows("player 1 m^[[2Jx (^[]0;t^G) on udp port 5568"));
    // Shown without a sender: the "bob: " seen in other chat lines is part of the text that the
    // sending program puts into its message.
    ASSERT_TRUE(mallory->SendChat("\x1b[31m"));
    ASSERT_TRUE(alice->Shows("chat ^[[31m"));
    alice->Type("/who");
    ASSERT_NO_FATAL_FAILURE(Finish(*alice));
    // The start lines put player 1, who created the game, ahead of player 0, whereas /who lists
    // user 0 first. The ports still follow the ids.
    EXPECT_EQ(alice->Output(), Greeting("alice", 0) + "\n" +
                                   "games:\n"
                                   "game 0 ^[[5mduel\n"
                                   "joined game 0 (^[[5mduel), for 2 players: alice, m^[[2Jx\n"
                                   "ready in game 0 (^[[5mduel); it starts once every player is "
                                   "ready\n"
                                   "game 0 (^[[5mduel) started on map d^[[1mx\n"
                                   "player 1 m^[[2Jx (^[]0;t^G) on udp port 5568\n"
                                   "player 0 alice (red) on udp port 5567\n"
                                   "chat ^[[31m\n"
                                   "players of game 0 (^[[5mduel):\n"
                                   "user 0 alice (ready: red), health 100\n"
                                   "user 1 m^[[2Jx (ready: ^[]0;t^G), health 100\n");
    EXPECT_FALSE(HasRawControl(alice->Output()));
}

TEST_F(LobbyClientProgramTest, MistakesAreRefusedWithoutReachingTheServer)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0);
    // Taken after the greeting, so that the messages of the handshake can be subtracted from the
    // count at the end.
    const std::string log = server_.Log();
    alice->Type("/bogus");
    alice->Type("/join 10");
    // The game name has 28 characters.
    alice->Type("/create a-longer-game-name-than-fits dust 2");
    alice->Type("/create duel dust 1");
    alice->Type("/damage 1 200");
    // 13 bytes, one more than a datagram holds. No game is running here, yet the answer is the
    // usage line: the form of a command is checked before its place.
    alice->Type("/send 0102030405060708090a0b0c0d");
    alice->Type("/send 0g");
    alice->Type("/datagrams maybe");
    // The text alone is as long as the longest message, which leaves no room for anything else in
    // the request.
    alice->Type(std::string(lobby::MaxMessageLength, 'x'));
    alice->Type("/games");
    ASSERT_NO_FATAL_FAILURE(Finish(*alice));

    EXPECT_EQ(alice->Output(),
              Greeting("alice", 0) + "\n" +
                  "error: unknown command /bogus (/help lists the commands)\n"
                  "error: usage: /join N (join game N (0-9))\n"
                  "error: game and map names are at most 19 characters\n"
                  "error: usage: /create NAME MAP PLAYERS (create a game for 2-10 players and "
                  "join it (names up to 19 characters))\n"
                  "error: usage: /damage ID AMOUNT (take AMOUNT (up to 127) off user ID's "
                  "health; a negative AMOUNT heals)\n"
                  "error: usage: /send HEX (send a game datagram of up to 12 bytes in hex (padded "
                  "with zeros) once the game runs)\n"
                  "error: usage: /send HEX (send a game datagram of up to 12 bytes in hex (padded "
                  "with zeros) once the game runs)\n"
                  "error: usage: /datagrams on|off (show the game datagrams that arrive)\n"
                  "error: the request is longer than the server accepts (4096 bytes)\n"
                  "no games; /create NAME MAP PLAYERS makes one\n");
    // The game list, the request that closes its round, the one that closes the session's, and
    // QUIT.
    ASSERT_TRUE(LogShows({"User #0 quit!\n"}));
    // The quit line awaited just before is the last thing this client causes, so its requests are
    // all in the log by now. One more than 4 would mean that a refused line had been sent.
    EXPECT_EQ(Occurrences(server_.Log(), "I got this: ") - Occurrences(log, "I got this: "), 4);
}

class MovedServerTest : public LobbyClientProgramTest
{
protected:
    // gtest constructs the fixture before it calls SetUp, so the arguments are in place by then.
    MovedServerTest() { serverArguments_ = {"--port", "6555"}; }
};

TEST_F(MovedServerTest, ClientsFollowTheMovedPortsAndTryTheRelay)
{
    std::unique_ptr<ClientProcess> alice = Connected("alice", 0, {"--port", "6555"});
    std::unique_ptr<ClientProcess> bob = Connected("bob", 1, {"--port", "6555"});
    alice->Type("/create duel dust 2");
    ASSERT_TRUE(
        alice->Shows("created game 0 (duel) on map dust for 2 players; others join with /join 0"));
    bob->Type("/join 0");
    ASSERT_TRUE(bob->Shows("joined game 0 (duel), for 2 players: alice, bob"));
    alice->Type("/ready");
    bob->Type("/ready");
    // The base port moved by 1000 and the player's port moves with it, from 5568 to 6568.
    ASSERT_TRUE(alice->Shows("player 1 bob on udp port 6568"));
    // Both clients must have seen the start before anything is sent, because /send is refused
    // until the game runs.
    ASSERT_TRUE(bob->Shows("player 1 bob on udp port 6568"));
    alice->Type("/datagrams on");
    alice->Type("/send 01");
    // Hex bytes may be separated by spaces. The two bytes arrive padded to 12, and alice shows
    // them because she has typed /datagrams on.
    bob->Type("/send 0a 0b");
    ASSERT_TRUE(alice->Shows("datagram 0a 0b 00 00 00 00 00 00 00 00 00 00"));
    ASSERT_NO_FATAL_FAILURE(Finish(*alice));
    ASSERT_NO_FATAL_FAILURE(Finish(*bob));
    EXPECT_TRUE(HasLine(bob->Output(), "sent datagram 0a 0b 00 00 00 00 00 00 00 00 00 00"));
}

TEST_F(LobbyClientProgramTest, WithoutATerminalThereIsNoPromptAndNoColour)
{
    // Started without --script, so this is the interactive mode with its extra hint line, but its
    // input and output are not a terminal.
    ClientProcess alice({"--name", "alice"});
    ASSERT_TRUE(alice.Shows("type a line to chat, /help for the commands, /quit to leave"));
    alice.Type("/leave");
    ASSERT_NO_FATAL_FAILURE(Finish(alice));
    // The exact comparison is what rules out a prompt or a colour code anywhere in the output.
    EXPECT_EQ(alice.Output(), Greeting("alice", 0) + "\n" +
                                  "type a line to chat, /help for the commands, /quit to leave\n"
                                  "error: you are in no game\n");
}

TEST_F(LobbyClientProgramTest, LosingTheServerEndsTheClientWithAnError)
{
    std::unique_ptr<ClientProcess> carol = Connected("carol", 0);
    // Carol's input stays open, so only the lost connection can make her client end.
    server_.Stop();
    ASSERT_TRUE(carol->WaitForExit(StartUpMs));
    EXPECT_EQ(carol->ExitCode(), ExitConnection);
    EXPECT_EQ(carol->ErrorOutput(), "lobby-client: lost the connection to the server\n");

    ClientProcess dave({"--script", "--name", "dave"});
    ASSERT_TRUE(dave.WaitForExit(StartUpMs));
    EXPECT_EQ(dave.ExitCode(), ExitConnection);
    // rfind with position 0 tests for a beginning. The reason that follows the colon is left open,
    // as its wording can differ between systems.
    EXPECT_EQ(dave.ErrorOutput().rfind("lobby-client: cannot connect to 127.0.0.1: ", 0), 0u)
        << dave.ErrorOutput();
}

// Needs no server and no --name: --help is answered by itself, with status 0.
TEST(LobbyClientHelpTest, HelpListsEveryCommand)
{
    ClientProcess client({"--help"});
    ASSERT_TRUE(client.WaitForExit(StartUpMs));
    EXPECT_EQ(client.ExitCode(), ExitOk);
    for (const char *command : {"/who", "/users", "/games", "/create", "/join", "/leave", "/ready",
                                "/damage", "/send", "/datagrams", "/quit", "/help", "--port"})
    {
        EXPECT_NE(client.Output().find(command), std::string::npos) << command;
    }
}

// Not based on ServerTest, so no server is started for these cases. A mistake has to be found
// before connecting, or the status would be 1 instead of 2.
class LobbyClientUsageTest : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(LobbyClientUsageTest, BadCommandLineGivesTheUsageLine)
{
    ClientProcess client(GetParam().arguments);
    ASSERT_TRUE(client.WaitForExit(StartUpMs));
    EXPECT_EQ(client.ExitCode(), ExitUsage);
    // The complaint is followed by the same usage line in each case, and nothing else may be
    // printed.
    EXPECT_EQ(client.ErrorOutput(), "lobby-client: " + GetParam().complaint +
                                        "\nusage: lobby-client --name NAME [--host ADDR] "
                                        "[--port BASE] [--script] [--trace]\n");
    EXPECT_EQ(client.Output(), "");
}

// The longest case has 4096 - 1 = 4095 characters, one past the limit of 4094. Port 80 lies below
// the lowest base allowed, and the control characters tried include the line feed and Delete.
INSTANTIATE_TEST_SUITE_P(
    Cases, LobbyClientUsageTest,
    ::testing::Values(
        UsageCase{"NoName", {"--script"}, "--name is required"},
        UsageCase{"NoValue", {"--name"}, "--name needs a value"},
        UsageCase{"UnknownOption", {"--name", "a", "--colour"}, "unknown argument --colour"},
        UsageCase{"PortOutOfRange",
                  {"--name", "a", "--port", "80"},
                  "--port takes a number from 1000 to 9978"},
        UsageCase{"EmptyName", {"--name", ""}, "the name is empty"},
        UsageCase{"NameWithLineFeed", {"--name", "a\nb"}, "the name holds a control character"},
        UsageCase{"NameWithEscape", {"--name", "a\x1b[2Jb"}, "the name holds a control character"},
        UsageCase{"NameWithDelete", {"--name", "a\x7f"}, "the name holds a control character"},
        UsageCase{"NameTooLong",
                  {"--name", std::string(lobby::MaxMessageLength - 1, 'n')},
                  "the name is longer than 4094 bytes"}),
    ByLabel());

} // namespace
