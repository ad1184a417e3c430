// Reads /proc/<pid>/stat, status, fd and task.
#include "ProcessProbe.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string ProcPath(pid_t pid, const char *entry)
{
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The fields of /proc/<pid>/stat after the command name (which may hold blanks and brackets),
// so that field n of the manual page is fields[n - 3].
bool StatFields(pid_t pid, std::vector<std::string> &fields)
{
    std::ifstream in(ProcPath(pid, "stat"));
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The last bracket ends the name even if the name contains one: in "7 (a) b) S 1" the fields
    // start at S.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 1));
    fields.clear();
    for (std::string field; rest >> field;)
        fields.push_back(field);
    // At least 21 fields, which covers the highest index used here, 19 for the start time.
    return fields.size() > 20;
}

// Skipping names with a leading dot drops "." and "..". A process counting its own fd directory
// also counts the descriptor that opendir holds.
int CountEntries(const std::string &directory)
{
    DIR *dir = opendir(directory.c_str());
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(dir);
    return count;
}

// The number after "key:" in a status text; -1 when there is none.
long StatusNumber(const std::string &status, const std::string &key)
{
    // The newline ties the key to the start of a line; otherwise "voluntary_ctxt_switches" would
    // match inside "nonvoluntary_ctxt_switches". Callers therefore put a newline before the text,
    // so that its first line can match too.
    const std::size_t at = status.find("\n" + key + ":");
    if (at == std::string::npos)
        return -1;
    // The 2 skips the newline and the colon; stol passes over the blanks and stops at a unit such
    // as kB.
    return std::stol(status.substr(at + key.size() + 2));
}
} // namespace

pid_t NewestChild()
{
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return -1;
    pid_t newest = -1;
    unsigned long long newestStart = 0;
    std::vector<std::string> fields;
    while (const dirent *entry = readdir(proc))
    {
        // Names that are not numbers, such as "self", become 0 and are dropped by the pid test.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        // Field 3 is the state (Z for a child not yet reaped), 4 the parent, 22 the start time.
        if (pid <= 0 || !StatFields(pid, fields) || fields[0] == "Z" ||
            std::stol(fields[1]) != getpid())
            continue;
        const unsigned long long start = std::stoull(fields[19]);
        // Start times are in clock ticks, so two children can tie; the one listed later then wins.
        if (newest < 0 || start >= newestStart)
        {
            newest = pid;
            newestStart = start;
        }
    }
    closedir(proc);
    return newest;
}

long CpuTicks(pid_t pid)
{
    std::vector<std::string> fields;
    if (!StatFields(pid, fields))
        return -1;
    // Field numbers less 3: 14 and 15 are at indices 11 and 12.
    return std::stol(fields[11]) + std::stol(fields[12]); // utime (14) + stime (15)
}

SchedulerUse Scheduling(pid_t pid)
{
    const std::string tasks = ProcPath(pid, "task");
    DIR *dir = opendir(tasks.c_str());
    if (dir == nullptr)
        return {};
    // The sums start at 0; the -1 defaults are returned only when the task directory cannot be
    // opened.
    SchedulerUse use{0, 0};
    while (const dirent *entry = readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = tasks + "/" + entry->d_name;
        long long runNs = 0;
        // The first number in schedstat is the thread's time on the CPU. A thread that has ended
        // since it was listed fails the read and adds nothing.
        if (std::ifstream(task + "/schedstat") >> runNs)
            use.cpuNs += runNs;
        std::ifstream in(task + "/status");
        std::stringstream text;
        text << "\n" << in.rdbuf();
        // StatusNumber gives -1 for a missing line; raising it to 0 keeps a vanished thread from
        // lowering the sum.
        use.switches += std::max(0L, StatusNumber(text.str(), "voluntary_ctxt_switches")) +
                        std::max(0L, StatusNumber(text.str(), "nonvoluntary_ctxt_switches"));
    }
    closedir(dir);
    return use;
}

MemoryUse Memory(pid_t pid)
{
    std::ifstream in(ProcPath(pid, "status"));
    std::stringstream text;
    // If the status file cannot be read, the text is only this newline and both figures come out
    // as -1.
    text << "\n" << in.rdbuf();
    MemoryUse use;
    use.residentKiB = StatusNumber(text.str(), "VmRSS");
    use.peakKiB = StatusNumber(text.str(), "VmHWM");
    return use;
}

int OpenDescriptors(pid_t pid)
{
    return CountEntries(ProcPath(pid, "fd"));
}

int Threads(pid_t pid)
{
    return CountEntries(ProcPath(pid, "task"));
}

int LowestFreeDescriptor(pid_t pid)
{
    DIR *dir = opendir(ProcPath(pid, "fd").c_str());
    if (dir == nullptr)
        return -1;
    std::vector<int> open;
    while (const dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            open.push_back(std::atoi(entry->d_name));
    closedir(dir);
    // The walk below needs ascending order: with 0, 1, 2 and 4 open, free climbs to 3, and 4 no
    // longer matches it.
    std::sort(open.begin(), open.end());
    int free = 0;
    for (const int fd : open)
        if (fd == free)
            ++free;
    return free;
}

// An unreadable list gives an empty result, the same as a process without children.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::ifstream in(ProcPath(pid, ("task/" + std::to_string(pid) + "/children").c_str()));
    std::vector<pid_t> children;
    for (pid_t child; in >> child;)
        children.push_back(child);
    return children;
}
