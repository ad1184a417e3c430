// Writes log entries whole: the lock makes an entry written by one thread appear in one piece.
#include <server/Log.h>

#include <cstdio>
#include <mutex>

namespace
{
std::mutex logLock;
}

void WriteLogEntry(const std::string &entry)
{
    std::lock_guard<std::mutex> hold(logLock);
    std::fwrite(entry.data(), 1, entry.size(), stdout);
    std::fflush(stdout);
}
