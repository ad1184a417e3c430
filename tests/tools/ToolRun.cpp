// Process and file helpers shared by the tool tests.
#include "ToolRun.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace
{

// Starts tools, moves whole files in and out of memory, and gives each test its own folder. Files
// are handled in binary mode, so bytes arrive unchanged. One that cannot be opened reads as empty,
// without an error.
std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

ToolResult RunTool(const std::string &program, const std::vector<std::string> &args)
{
    std::vector<std::string> command{program};
    command.insert(command.end(), args.begin(), args.end());
    return RunProgram(command);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path &path)
{
    const std::string bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

void WriteText(const std::filesystem::path &path, const std::string &text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void ScratchTest::SetUp()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    // Parameterized tests have slashes in their names, which would turn into nested folders, and
    // TearDown would then remove just the innermost.
    for (char &c : name)
        if (c == '/')
            c = '-';
    // The process id keeps test programs running at the same time out of each other's folders.
    scratch = std::filesystem::temp_directory_path() /
              ("gamekit-tools-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
}

void ScratchTest::TearDown()
{
    std::filesystem::remove_all(scratch);
}
