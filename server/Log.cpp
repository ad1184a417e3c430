// The log's writer: entries wait in one bounded buffer that a thread of its own writes out, so
// a stalled standard output (a paused terminal, a full pipe) holds up nothing but that thread.
#include <server/Log.h>

#include <server/Limits.h>
#include <server/Thread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
// How long the end of the program waits for standard output to take the last entries.
constexpr auto FlushWait = std::chrono::seconds(2);
constexpr std::size_t WritePiece = 65536;

class LogWriter
{
public:
    void SetSink(LogSink newSink)
    {
        std::lock_guard<std::mutex> hold(lock);
        sink = newSink;
    }

    void Add(const std::string &entry)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (sink != nullptr)
            {
                sink(entry);
                return;
            }
            if (!started)
                started = StartThread([this] { Run(); });
            if (MustDrop(pending.size() + entry.size()))
            {
                ++dropped;
                return;
            }
            pending += entry;
        }
        changed.notify_all();
    }

    void Flush()
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, FlushWait, [this] { return !started || Idle(); });
    }

private:
    using Clock = std::chrono::steady_clock;

    bool MustDrop(std::size_t size) const
    {
        const bool stalled =
            writing && Clock::now() - writeStarted >= std::chrono::milliseconds(LogStallMs);
        return size > static_cast<std::size_t>(MaxLogBurstBytes) ||
               (stalled && size > static_cast<std::size_t>(MaxLogBacklogBytes));
    }

    bool Idle() const { return pending.empty() && dropped == 0 && !writing; }

    void Run()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;)
        {
            changed.notify_all(); // a flush may be waiting for the writer to be idle
            changed.wait(hold, [this] { return !pending.empty() || dropped > 0; });
            // The two buffers trade places, each keeping its room for the next burst.
            out.clear();
            out.swap(pending);
            // Only once everything kept has gone out: the count comes where the gap is.
            if (out.empty())
            {
                out =
                    "(the log fell behind: " + std::to_string(dropped) + " entries were dropped)\n";
                dropped = 0;
            }
            writing = true;
            // In pieces, so that a slow reader that keeps reading never looks stalled.
            for (std::size_t at = 0; at < out.size(); at += WritePiece)
            {
                writeStarted = Clock::now();
                hold.unlock();
                std::fwrite(out.data() + at, 1, std::min(WritePiece, out.size() - at), stdout);
                std::fflush(stdout);
                hold.lock();
            }
            writing = false;
        }
    }

    std::mutex lock;
    std::condition_variable changed;
    LogSink sink = nullptr;
    std::string pending;
    std::string out; // being written; only the writer thread touches it
    unsigned long dropped = 0;
    bool writing = false;
    Clock::time_point writeStarted; // of the write in progress
    bool started = false;
};

// Never destroyed: the writer thread may still be using it while the program ends.
LogWriter &Writer()
{
    static LogWriter *writer = []
    {
        std::atexit(FlushLog);
        return new LogWriter;
    }();
    return *writer;
}
} // namespace

void WriteLogEntry(const std::string &entry)
{
    Writer().Add(entry);
}

void FlushLog()
{
    Writer().Flush();
}

void SetLogSink(LogSink sink)
{
    Writer().SetSink(sink);
}
