// The chat allowance's bucket.
#include <server/ChatRate.h>

#include <server/Limits.h>

#include <algorithm>

// Meters chat by elapsed time: Reset fills the bucket, Allow refills it before charging, and
// TakeDropped reads and clears the count of refusals.
void ChatRate::Reset(Clock::time_point now)
{
    bytes = ChatBurstBytes;
    refilled = now;
    dropped = 0;
}

bool ChatRate::Allow(std::size_t length, Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - refilled).count();
    bytes = std::min<double>(ChatBurstBytes, bytes + seconds * ChatBytesPerSecond);
    refilled = now;
    // A 100-byte chat costs 164; one over 65472 bytes exceeds even a full bucket.
    const double cost = static_cast<double>(length) + ChatMessageCost;
    if (cost > bytes)
    {
        ++dropped;
        return false;
    }
    bytes -= cost;
    return true;
}

unsigned long ChatRate::TakeDropped()
{
    const unsigned long count = dropped;
    dropped = 0;
    return count;
}
