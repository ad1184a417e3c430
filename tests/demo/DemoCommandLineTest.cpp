// The demo's command line: what it refuses, and that a missing asset is reported rather than
// drawn without.
#include <ChildProcess.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

struct DemoRun
{
    int status;
    std::string output; // standard output and error together
};

// Joins the two streams one after the other, so a test can look for a message without knowing
// which stream it came on, but cannot tell their order in time.
DemoRun RunDemo(const std::string &arguments)
{
    const ProgramResult run = RunProgram(Words(std::string(ENGINE_DEMO) + " " + arguments));
    return {run.exitCode, run.out + run.err};
}

TEST(DemoCommandLine, HelpDescribesTheOptionsAndKeys)
{
    const DemoRun run = RunDemo("--help");
    EXPECT_EQ(run.status, 0);
    for (const char *part : {"--headless", "--out FILE.png", "--frames N", "--fixed-step",
                             "--no-particles", "P or space pauses"})
        EXPECT_NE(run.output.find(part), std::string::npos) << part;
}

TEST(DemoCommandLine, RefusesWhatItCannotDo)
{
    struct Case
    {
        const char *arguments;
        const char *message;
    };
    // Numbers must be whole and fully read, so 12x fails as 0 does. Seconds may be given as a
    // fraction, which is why a zero divisor has a case of its own.
    const Case cases[] = {
        {"--headless --frames 3", "--headless needs --out FILE.png"},
        {"--out picture.png", "--out only goes with --headless"},
        {"--frames 0", "--frames needs a whole number from 1 up"},
        {"--frames 12x", "--frames needs a whole number from 1 up"},
        {"--size 640", "--size needs WxH"},
        {"--size 0x480", "--size needs WxH"},
        {"--fixed-step 0", "--fixed-step needs seconds"},
        {"--fixed-step 1/0", "--fixed-step needs seconds"},
        {"--assets", "--assets needs a value"},
        {"--fullscreen", "unknown argument --fullscreen"},
    };
    for (const Case &c : cases)
    {
        const DemoRun run = RunDemo(c.arguments);
        // Status 2 stands for a refused command line; an asset that cannot be loaded gives 1.
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                 << run.output;
    }
}

// A folder holding the demo's assets but one.
std::string AssetsWithout(const std::string &missing)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / ("demo-without-" + missing);
    // Clears what an earlier run left behind, since copy_file fails when the target already
    // exists.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const fs::directory_entry &asset : fs::directory_iterator(ENGINE_DEMO_ASSETS))
        if (asset.path().filename() != missing)
            fs::copy_file(asset.path(), folder / asset.path().filename());
    return folder.string();
}

// Each round takes away one asset and expects the run to fail with a report.
TEST(DemoCommandLine, ReportsMissingAssetsInsteadOfDrawingWithout)
{
    const std::string cases[] = {"spark.tga", "house.ms3d", "tiles.tga", "font.tga"};
    for (const std::string &missing : cases)
    {
        // The options are valid and ask for one frame, so the missing asset is the only reason to
        // fail.
        const DemoRun run = RunDemo("--headless --frames 1 --out " + testing::TempDir() +
                                    "never.png --assets " + AssetsWithout(missing));
        EXPECT_EQ(run.status, 1) << missing;
        const std::size_t report = run.output.find("engine-demo: cannot load ");
        ASSERT_NE(report, std::string::npos) << run.output;
        // Searches from the report onwards, so the name has to follow "cannot load" and not merely
        // appear earlier in the output.
        EXPECT_NE(run.output.find(missing, report), std::string::npos) << run.output;
    }
}

} // namespace
