// ms3d-info on rigged files written by our MS3D writer: every part it reports, what it could
// not read of a file cut short, and names that would be control sequences on a terminal.
#include "Ms3dWriter.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <fstream>

#include <string>
#include <vector>

namespace
{

// Builds rigged models in memory, writes them to the scratch folder, runs the info tool on them
// and compares its report. Info does this for models the writer can produce as they stand; the
// truncated case encodes to bytes first, shortens them and runs the tool itself. Info reuses one
// file name, so a second call in a test replaces the first model.
class Ms3dInfoTest : public ScratchTest
{
protected:
    ToolResult Info(const Ms3dModel &model)
    {
        const std::string path = (scratch / "model.ms3d").string();
        EXPECT_TRUE(WriteMs3d(path, model));
        return RunTool(MS3D_INFO, {path});
    }
};

void ExpectLines(const std::string &out, const std::vector<std::string> &lines)
{
    // The appended newline pins the end of the line, so "groups: 1" does not match "groups: 12".
    // The start of the line and the order of the lines are not checked.
    for (const std::string &line : lines)
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << "missing: " << line << "\n" << out;
}

TEST_F(Ms3dInfoTest, ShowsGroupsMaterialsJointsAndSections)
{
    Ms3dModel model = GenerateTube(Ms3dTube{});
    model.materials[0].texture = ".\\brass.tga";
    model.modelComment = {"for the test"};
    model.jointExtras = model.modelExtras = true;
    const ToolResult result = Info(model);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    ExpectLines(result.out,
                {"vertices: 48", "triangles: 84", "groups: 1",
                 "  group 0: 84 triangles, material 0", "materials: 1",
                 "  material 0: texture \"" + scratch.string() + "\\brass.tga\"",
                 "animation: 24 frames per second, 48 frames (2 s), current time 0 s", "joints: 3",
                 "  joint 0 \"joint0\", a root: 3 rotation keys, 2 position keys",
                 "  joint 2 \"joint2\", parent \"joint1\": 3 rotation keys, 0 position keys",
                 "vertices following a joint: 48, blending several: 12", "comments: 1",
                 "vertex extras: sub-version 2", "joint extras: read", "model extras: read",
                 "bytes not read: 0"});
}

TEST_F(Ms3dInfoTest, SaysWhatItCouldNotRead)
{
    Ms3dModel model = GenerateTube(Ms3dTube{});
    model.modelExtras = true;
    model.joints[1].name = "\x1b[2Jelbow";
    // Joints refer to their parent by name, so the child has to follow the rename; a parent name
    // that no joint carries gets the file refused.
    model.joints[2].parentName = model.joints[1].name;
    std::vector<std::uint8_t> bytes = EncodeMs3d(model);
    // The 11 bytes that remain of this section are reported as unread: 16 when whole, less the 5
    // cut off.
    bytes.resize(bytes.size() - 5); // into the model extras
    const std::string path = (scratch / "cut.ms3d").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    const ToolResult result = RunTool(MS3D_INFO, {path});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ExpectLines(result.out, {"  joint 1 \"\\x1B[2Jelbow\", parent \"joint0\": 3 rotation keys, 0 "
                             "position keys",
                             "joint extras: read", "model extras: not read", "bytes not read: 11"});
    // The raw escape byte must not reach the output anywhere; the name is expected with the four
    // visible characters \x1B in its place.
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);

    model.animationSection = false;
    ExpectLines(Info(model).out, {"animation: none (the file ends after its materials)"});
}

TEST_F(Ms3dInfoTest, RefusesWhatTheEngineRefuses)
{
    Ms3dModel model = GenerateTube(Ms3dTube{});
    model.joints[1].parentName = "nobody";
    const ToolResult result = Info(model);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("is not an MS3D model the engine can read"), std::string::npos);
}

} // namespace
