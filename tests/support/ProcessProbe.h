// What the kernel tells about a running process through /proc: its CPU time, memory, open
// descriptors and threads. Used to watch the server from the tests and the load tool.
#pragma once

#include <sys/types.h>
#include <vector>

// The most recently started child of this process that is still running; -1 when there is none.
pid_t NewestChild();

// User plus system CPU time in clock ticks (sysconf(_SC_CLK_TCK) a second); -1 when unknown.
long CpuTicks(pid_t pid);

// CPU time in nanoseconds and context switches (voluntary or not), summed over the threads
// running now; -1 when the process cannot be read.
struct SchedulerUse
{
    long long cpuNs = -1;
    long long switches = -1;
};
SchedulerUse Scheduling(pid_t pid);

struct MemoryUse
{
    long residentKiB = -1; // VmRSS
    long peakKiB = -1;     // VmHWM
};
MemoryUse Memory(pid_t pid);

// Entries of /proc/<pid>/fd and /proc/<pid>/task; -1 when the process cannot be read.
int OpenDescriptors(pid_t pid);
int Threads(pid_t pid);

// The lowest descriptor number the process does not have open (the one it would get next);
// -1 when it cannot be read.
int LowestFreeDescriptor(pid_t pid);

// The process's children (of its main thread), as /proc lists them.
std::vector<pid_t> ChildrenOf(pid_t pid);
