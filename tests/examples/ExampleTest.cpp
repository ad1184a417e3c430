// The small example programs run as a user runs them: each headless picture against the one
// committed beside its source (which the gallery shows), the offscreen example without any
// option, and the command line every example shares.
#include "Picture.h"

#include <ChildProcess.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

const char *const Examples[] = {"first-window", "offscreen", "frames", "particles",
                                "textures",     "model",     "font"};

std::string Program(const std::string &example)
{
    return std::string(EXAMPLES_BIN_DIR) + "/" + example;
}

// The exit status of a command, -1 when it did not exit normally.
int Status(const std::vector<std::string> &command)
{
    return RunProgram(command).exitCode;
}

int Status(const std::string &commandLine)
{
    return Status(Words(commandLine));
}

std::string Scratch(const std::string &name)
{
    // Test programs run side by side: each writes files of its own.
    return testing::TempDir() + "example-" + name + "-" + std::to_string(getpid());
}

TEST(ExamplePicture, EachHeadlessRunDrawsTheCommittedPicture)
{
    for (const char *example : Examples)
    {
        SCOPED_TRACE(example);
        const std::string committed =
            std::string(EXAMPLES_SOURCE_DIR) + "/" + example + "/" + example + ".png";
        const std::string out = Scratch(example) + ".png";
        // The command the gallery gives, run from the examples' folder.
        ASSERT_EQ(Status(Program(example) + " --headless --out " + out), 0);
        const Picture now = LoadPicture(out), before = LoadPicture(committed);
        std::remove(out.c_str());
        ASSERT_EQ(before.width, 320) << "no 320 x 240 picture at " << committed;
        ASSERT_EQ(before.height, 240);
        const int differing = DifferingPixels(now, before, 16);
        ASSERT_GE(differing, 0) << "the fresh picture is not 320 x 240";
        EXPECT_LT(differing, now.width * now.height / 100)
            << "regenerate the picture with the command in examples/README.md";
    }
}

TEST(ExamplePicture, OffscreenDrawsWithoutOptionsOrDisplay)
{
    const std::string folder = Scratch("offscreen-default");
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    EXPECT_EQ(Status({"env", "--chdir=" + folder, "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                      Program("offscreen")}),
              0);
    const Picture picture = LoadPicture(folder + "/offscreen.png");
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);
    std::filesystem::remove_all(folder);
}

TEST(ExampleCommandLine, HelpAndRefusals)
{
    struct Case
    {
        const char *arguments;
        int status;
    };
    const Case cases[] = {
        {"--help", 0},           {"--headless", 2}, // no picture to write
        {"--out x.png", 2},                         // a file, but a window
        {"--frames 0", 2},                          // nothing to draw
        {"--size 320", 2},                          // no height
        {"--size 0x240", 2},                        // no width
        {"--size 99999x240", 2},                    // larger than any buffer
        {"--colour red", 2},                        // unknown
        {"--headless --out", 2},                    // the file name missing
    };
    for (const Case &c : cases)
        for (const char *example : {"first-window", "model"})
            EXPECT_EQ(Status(Program(example) + " " + c.arguments), c.status)
                << example << " " << c.arguments;
}

TEST(ExampleCommandLine, MissingAssetsEndTheProgramWithAFailure)
{
    for (const char *example : {"particles", "textures", "model", "font"})
        EXPECT_EQ(Status(Program(example) + " --headless --out " + Scratch("never") +
                         ".png --assets /nonexistent"),
                  1)
            << example;
}

} // namespace
