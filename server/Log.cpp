// The log's writer: entries wait in one bounded buffer that a thread of its own writes out, so
// a stalled standard output (a paused terminal, a full pipe) holds up nothing but that thread.
#include <server/Log.h>

#include <server/Limits.h>
#include <server/Thread.h>

#include <protocol/Message.h>
#include <protocol/VisibleText.h>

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

bool IsKnownType(int type)
{
    using namespace protocol;
    switch (type)
    {
    case ESTABLISH_CONNECTION:
    case RECONNECT_PORT:
    case USER_LIST:
    case GAME_LIST:
    case JOIN_GAME:
    case READY:
    case LEAVE_GAME:
    case CHAT:
    case QUIT:
    case CREATE_GAME:
    case GAME_START:
    case PLAYER_INFO:
    case DAMAGE:
        return true;
    default:
        return false;
    }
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

namespace
{
// How many bytes at the start of a message are the protocol's own and shown as they are: a known
// header, and after it a game slot or a target id within the range no escape sequence or line
// feed can come from (1 to 9; slot 0 is the terminator).
std::size_t ProtocolBytes(const std::string &message)
{
    using namespace protocol;
    const int category = ByteAt(message, 0);
    if (message.size() < 2 || (category != FROM_CLIENT && category != FROM_SERVER) ||
        !IsKnownType(ByteAt(message, 1)))
        return 0;
    const int type = ByteAt(message, 1);
    const int field = ByteAt(message, 2);
    const bool numbered = type == JOIN_GAME || type == LEAVE_GAME || type == DAMAGE;
    return numbered && field >= 1 && field <= 9 ? 3 : 2;
}
} // namespace

std::string LoggedMessage(const std::string &message)
{
    const std::size_t kept = ProtocolBytes(message);
    return message.substr(0, kept) + protocol::VisibleText(std::string_view(message).substr(kept));
}
