// The demo's command line: what it refuses, and that a missing asset folder is reported
// rather than drawn without.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{

struct DemoRun
{
    int status;
    std::string output; // standard output and error together
};

DemoRun RunDemo(const std::string &arguments)
{
    const std::string command = std::string(ENGINE_DEMO) + " " + arguments + " 2>&1";
    DemoRun run{-1, {}};
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                 << run.output;
    }
}

TEST(DemoCommandLine, ReportsMissingAssetsInsteadOfDrawingWithout)
{
    const std::string empty = testing::TempDir() + "demo-no-assets";
    ASSERT_TRUE(std::filesystem::create_directories(empty) || std::filesystem::is_directory(empty));
    struct Case
    {
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {"/nonexistent/demo-assets", "cannot use the asset folder /nonexistent/demo-assets"},
        {empty, "engine-demo: cannot load spark.tga"},
    };
    for (const Case &c : cases)
    {
        const DemoRun run = RunDemo("--headless --frames 1 --out " + testing::TempDir() +
                                    "never.png --assets " + c.folder);
        EXPECT_EQ(run.status, 1) << c.folder;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

} // namespace
