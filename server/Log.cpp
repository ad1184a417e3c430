// Writes log entries whole: the lock makes an entry written by one thread appear in one piece.
#include <server/Log.h>

#include <cstdio>
#include <mutex>

namespace
{
std::mutex logLock;
LogSink logSink = nullptr; // guarded by logLock
} // namespace

void SetLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> hold(logLock);
    logSink = sink;
}

void WriteLogEntry(const std::string &entry)
{
    std::lock_guard<std::mutex> hold(logLock);
    if (logSink != nullptr)
    {
        logSink(entry);
        return;
    }
    std::fwrite(entry.data(), 1, entry.size(), stdout);
    std::fflush(stdout);
}
