// The arena run as the program it is, bots against the real server over loopback: a game of
// three from the lobby to the last picture, a player shot out of the game, a player killed
// mid-game, and the ways a bot gives up.
#include "Palette.h"
#include "ScratchPath.h"
#include "ServerFixture.h"
// Named by its folder: the examples' drawing helpers have a Picture.h of their own.
#include "support/Picture.h"

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

// At namespace scope, where the fixture's printer of labelled cases finds it.
struct GiveUpCase
{
    const char *label;
    std::vector<std::string> arguments;
    int exitCode;
    const char *complaint;
};

namespace
{

constexpr int GameMs = 60000; // a few hundred frames at 30 a second, with room to spare
constexpr int Frames = 200;

// One arena program; its standard output is a line per event.
class Arena : public ChildProcess
{
public:
    explicit Arena(const std::vector<std::string> &arguments)
    {
        std::vector<std::string> command{ARENA_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::string error;
        EXPECT_TRUE(Start(command, false, error)) << error;
    }

    bool Says(const std::string &text, int timeoutMs = ReplyMs) const
    {
        return WaitForOutput("arena: " + text, timeoutMs);
    }
    bool Said(const std::string &text) const
    {
        return Output().find("arena: " + text) != std::string::npos;
    }
    // Waits for the program to end by itself; true when it ended with this exit code.
    ::testing::AssertionResult EndsWith(int code, int timeoutMs = GameMs)
    {
        if (!WaitForExit(timeoutMs))
        {
            Stop();
            return ::testing::AssertionFailure() << "still running:\n" << Output();
        }
        if (ExitCode() != code)
            return ::testing::AssertionFailure() << "exit code " << ExitCode() << "\n"
                                                 << Output() << ErrorOutput();
        return ::testing::AssertionSuccess();
    }
};

struct Bot
{
    std::string name;
    std::unique_ptr<Arena> program;
    std::string picture;
};

// Where a bot drew another player in its last picture, as it reports it.
struct Sighting
{
    int id;
    std::string colour;
    int x, y;
};

std::vector<Sighting> Sightings(const std::string &output)
{
    static const std::regex line(
        R"(arena: drew player (\d) \S+ in (\S+) at \S+ \S+, pixel (-?\d+) (-?\d+))");
    std::vector<Sighting> seen;
    std::istringstream lines(output);
    for (std::string each; std::getline(lines, each);)
    {
        std::smatch m;
        if (std::regex_search(each, m, line))
            seen.push_back({std::stoi(m[1]), m[2], std::stoi(m[3]), std::stoi(m[4])});
    }
    return seen;
}

// True when a pixel within a few of (x, y) has the colour: the turret top there may be only
// a few pixels across, and a spark may cross its middle.
bool ShowsColourNear(const std::string &file, int x, int y, const arena::Colour &colour)
{
    const Picture picture = LoadPicture(file);
    const int want[3] = {int(colour.r * 255), int(colour.g * 255), int(colour.b * 255)};
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
        {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                continue;
            const Pixel p = picture.At(px, py);
            if (std::abs(p.r - want[0]) < 40 && std::abs(p.g - want[1]) < 40 &&
                std::abs(p.b - want[2]) < 40)
                return true;
        }
    return false;
}

class ArenaTest : public ServerTest
{
protected:
    ArenaTest() { bots.reserve(10); } // AddBot hands out references into the list
    // A bot that plays `frames` pictures; the first creates a game for `players`, the others
    // join game 0 once the creator has made it.
    Bot &AddBot(const std::string &name, int players, std::vector<std::string> extra = {},
                int frames = Frames)
    {
        Bot bot;
        bot.name = name;
        bot.picture = ScratchPath(name + ".png");
        std::vector<std::string> arguments{
            "--bot", "--name", name, "--frames", std::to_string(frames), "--out", bot.picture};
        if (bots.empty())
            arguments.insert(arguments.end(),
                             {"--create", "duel", "dust", std::to_string(players)});
        else
            arguments.insert(arguments.end(), {"--join", "0"});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        bot.program = std::make_unique<Arena>(arguments);
        if (bots.empty())
        {
            EXPECT_TRUE(bot.program->Says("created game duel")) << bot.program->Output();
        }
        bots.push_back(std::move(bot));
        return bots.back();
    }

    std::vector<Bot> bots;
};

} // namespace

TEST_F(ArenaTest, ThreeBotsPlayAGameAndEachSeesTheOthersWhereTheyAre)
{
    for (const char *name : {"alice", "bob", "carol"})
        AddBot(name, 3, {"--damage", "1"});
    for (Bot &bot : bots)
    {
        ASSERT_TRUE(bot.program->EndsWith(0)) << bot.name;
        EXPECT_TRUE(bot.program->Said("the game starts on map dust")) << bot.name;
        EXPECT_TRUE(bot.program->Said("wrote frame 200")) << bot.name;
        // Datagrams reach a bot only through the server's relay.
        EXPECT_FALSE(bot.program->Said("received 0 datagrams")) << bot.program->Output();

        const std::vector<Sighting> seen = Sightings(bot.program->Output());
        ASSERT_EQ(seen.size(), 2u) << bot.program->Output();
        EXPECT_NE(seen[0].id, seen[1].id);
        for (const Sighting &s : seen)
            EXPECT_TRUE(ShowsColourNear(bot.picture, s.x, s.y, arena::ColourOf(s.colour)))
                << bot.name << " does not show " << s.colour << " at " << s.x << " " << s.y;
    }
    EXPECT_EQ(Occurrences(server_.Log(), "sitting on UDP port: "), 3);
    EXPECT_NE(server_.Log().find("recieved -1 points of damage"), std::string::npos);
}

TEST_F(ArenaTest, APlayerShotToNothingIsOutAndTheOthersCarryOn)
{
    AddBot("alice", 3, {"--damage", "50"}, 240);
    AddBot("bob", 3, {"--damage", "1"}, 240);
    AddBot("carol", 3, {"--damage", "1"}, 240);
    for (Bot &bot : bots)
        ASSERT_TRUE(bot.program->EndsWith(0)) << bot.name;
    int out = 0;
    for (const Bot &victim : bots)
    {
        if (!victim.program->Said("you are out"))
            continue;
        ++out;
        // Out of the game, it still draws its pictures, and nobody draws it any more.
        EXPECT_TRUE(victim.program->Said("wrote frame 240"));
        // Once out, a player hears nothing more of the game.
        for (const Bot &other : bots)
            if (&other != &victim && !other.program->Said("you are out"))
            {
                EXPECT_TRUE(other.program->Said(victim.name + " is out")) << other.name;
            }
    }
    EXPECT_GE(out, 1) << "nobody was shot out of the game:\n" << bots[0].program->Output();
    EXPECT_TRUE(
        LogShows({"recieved -50 points of damage", "we have dropped the user from the game"}));
}

TEST_F(ArenaTest, APlayerKilledMidGameLeavesTheOthersPlaying)
{
    AddBot("alice", 3, {}, 240);
    AddBot("bob", 3, {}, 240);
    Bot &carol = AddBot("carol", 3, {}, 240);
    for (Bot &bot : bots)
        ASSERT_TRUE(bot.program->Says("the game starts", GameMs)) << bot.name;
    carol.program->Stop();
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(bots[i].program->EndsWith(0)) << bots[i].name;
        EXPECT_TRUE(bots[i].program->Said("carol left the game")) << bots[i].program->Output();
        EXPECT_TRUE(bots[i].program->Said("wrote frame 240"));
    }
}

class ArenaGivesUp : public ServerTest, public ::testing::WithParamInterface<GiveUpCase>
{
};

TEST_P(ArenaGivesUp, WithAClearMessage)
{
    const GiveUpCase &c = GetParam();
    std::vector<std::string> arguments{
        "--bot", "--name", "zoe", "--frames", "10", "--out", ScratchPath("zoe.png")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.insert(arguments.begin(), ARENA_PROGRAM);
    const ProgramResult run = RunProgram(arguments, 30000);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.complaint), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArenaGivesUp,
    ::testing::Values(GiveUpCase{"JoinOfNoGame", {"--join", "3"}, 1, "game 3 refused the join"},
                      GiveUpCase{"NobodyElseComes",
                                 {"--create", "duel", "dust", "2", "--wait", "2"},
                                 1,
                                 "no game started within 2 s"},
                      GiveUpCase{"UnknownColour",
                                 {"--join", "0", "--colour", "teal"},
                                 2,
                                 "--colour needs one of: red blue"},
                      GiveUpCase{"GameNameTheServerWouldRefuse",
                                 {"--create", "twenty-characters-xx", "dust", "2"},
                                 2,
                                 "name of 1 to 19 characters"},
                      GiveUpCase{
                          "BotWithoutPicture", {"--join", "0", "--out", ""}, 2, "--bot needs"}),
    ByLabel());
