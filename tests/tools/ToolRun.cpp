// Process and file helpers shared by the tool tests.
#include "ToolRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

extern char **environ;

namespace
{

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

ToolResult RunTool(const std::string &program, const std::vector<std::string> &args)
{
    char outName[] = "/tmp/tool-out-XXXXXX";
    char errName[] = "/tmp/tool-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0)
        throw std::runtime_error("cannot create capture files");

    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    close(outFd);
    close(errFd);

    ToolResult result{spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                      ReadFile(outName), ReadFile(errName)};
    unlink(outName);
    unlink(errName);
    return result;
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
    for (char &c : name)
        if (c == '/')
            c = '-';
    scratch = std::filesystem::temp_directory_path() /
              ("gamekit-tools-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
}

void ScratchTest::TearDown()
{
    std::filesystem::remove_all(scratch);
}
