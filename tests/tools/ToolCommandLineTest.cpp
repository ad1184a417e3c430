// What every tool does with --help and with command lines or inputs it cannot use: help on
// standard output with success; a message naming the tool on standard error with failure
// (2 for a command-line mistake, 1 for a file that cannot be read or written).
#include "ToolRun.h"

#include <gtest/gtest.h>

namespace
{

// Runs the tools with one command line per row and checks the exit code together with which stream
// carries the text. A row with exit code 0 must print usage on standard output and nothing on
// standard error; other rows must do the reverse, starting with the tool's name. The rows need no
// prepared files, so the fixture has no scratch folder.
struct CommandCase
{
    const char *name;
    const char *program;
    std::vector<std::string> args;
    int exitCode;
};

// Test listings show the case by its name.
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

class ToolCommandLineTest : public ::testing::TestWithParam<CommandCase>
{
};

std::string ToolName(const std::string &program)
{
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so a bare program name comes back
    // whole.
    return program.substr(program.rfind('/') + 1);
}

TEST_P(ToolCommandLineTest, ReportsTheOutcome)
{
    const CommandCase &param = GetParam();
    const ToolResult result = RunTool(param.program, param.args);
    EXPECT_EQ(result.exitCode, param.exitCode) << result.err;
    const std::string tool = ToolName(param.program);
    if (param.exitCode == 0)
    {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(result.out.rfind("Usage: " + tool + " ", 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
    else
    {
        EXPECT_EQ(result.err.rfind(tool + ": ", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

const char MissingFolder[] = "/nonexistent-folder/out.tga";

// The sizes sit at the edges of what the tools accept. A font size of 3 is a command-line mistake
// (2), while 4 is accepted as an argument and fails later, with 1, because the glyphs do not fit.
// An option placed last, such as --font after out.tga, lacks its value. Names like out.tga are
// relative to the folder the tool runs in, so the rows using them all expect failure; a row that
// succeeds in writing belongs in a test with a scratch folder.
const CommandCase CommandCases[] = {
    {"FontHelp", MAKE_FONT_TGA, {"--help"}, 0},
    {"FontNoOutput", MAKE_FONT_TGA, {}, 2},
    {"FontTwoOutputs", MAKE_FONT_TGA, {"a.tga", "b.tga"}, 2},
    {"FontUnknownOption", MAKE_FONT_TGA, {"--bold", "out.tga"}, 2},
    {"FontSizeTooSmall", MAKE_FONT_TGA, {"--size", "3", "out.tga"}, 2},
    {"FontSizeTooLarge", MAKE_FONT_TGA, {"--size", "16x1025", "out.tga"}, 2},
    {"FontSizeMalformed", MAKE_FONT_TGA, {"--size", "16x", "out.tga"}, 2},
    {"FontWithoutPath", MAKE_FONT_TGA, {"out.tga", "--font"}, 2},
    {"FontMissing", MAKE_FONT_TGA, {"--font", "/nonexistent.ttf", "out.tga"}, 1},
    {"FontNotAFont", MAKE_FONT_TGA, {"--font", "/etc/hostname", "out.tga"}, 1},
    {"FontUnwritable", MAKE_FONT_TGA, {MissingFolder}, 1},
    {"FontCellsTooSmallForGlyphs", MAKE_FONT_TGA, {"--size", "4", "out.tga"}, 1},
    {"SpriteHelp", MAKE_SPRITE_TGA, {"--help"}, 0},
    {"SpriteNoOutput", MAKE_SPRITE_TGA, {"--size", "8"}, 2},
    {"SpriteSizeZero", MAKE_SPRITE_TGA, {"--size", "0", "out.tga"}, 2},
    {"SpriteSizeTooLarge", MAKE_SPRITE_TGA, {"--size", "8193", "out.tga"}, 2},
    {"SpriteSizeMissing", MAKE_SPRITE_TGA, {"out.tga", "--size"}, 2},
    {"SpriteUnwritable", MAKE_SPRITE_TGA, {MissingFolder}, 1},
    {"ObjHelp", OBJ2MS3D, {"--help"}, 0},
    {"ObjOneFile", OBJ2MS3D, {"in.obj"}, 2},
    {"ObjUnknownOption", OBJ2MS3D, {"-x", "in.obj", "out.ms3d"}, 2},
    {"ObjMissingInput", OBJ2MS3D, {"/nonexistent.obj", "out.ms3d"}, 1},
    {"ObjRelativeToWithoutFolder", OBJ2MS3D, {"in.obj", "out.ms3d", "--relative-to"}, 2},
    {"TubeHelp", MAKE_TUBE_MS3D, {"--help"}, 0},
    {"TubeNoOutput", MAKE_TUBE_MS3D, {"--joints", "4"}, 2},
    {"TubeNoJoints", MAKE_TUBE_MS3D, {"--joints", "0", "out.ms3d"}, 2},
    {"TubeTooManyJoints", MAKE_TUBE_MS3D, {"--joints", "101", "out.ms3d"}, 2},
    {"TubeUnwritable", MAKE_TUBE_MS3D, {"/nonexistent-folder/out.ms3d"}, 1},
    {"InfoHelp", MS3D_INFO, {"--help"}, 0},
    {"InfoNoFile", MS3D_INFO, {}, 2},
    {"InfoTwoFiles", MS3D_INFO, {"a.ms3d", "b.ms3d"}, 2},
    {"InfoUnknownOption", MS3D_INFO, {"--joints", "a.ms3d"}, 2},
    {"InfoMissing", MS3D_INFO, {"/nonexistent.ms3d"}, 1},
    {"InfoNotAModel", MS3D_INFO, {"/etc/hostname"}, 1},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tools, ToolCommandLineTest, ::testing::ValuesIn(CommandCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
