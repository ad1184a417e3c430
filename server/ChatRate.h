// One user's chat allowance: a bucket of ChatBurstBytes, refilled at ChatBytesPerSecond. A chat
// that finds too little left is dropped and counted, so that one user's flood neither crowds
// the others' connections nor fills the log.
#pragma once

#include <chrono>
#include <cstddef>

class ChatRate
{
public:
    using Clock = std::chrono::steady_clock;

    // A full allowance, as for a new user.
    void Reset(Clock::time_point now);
    // True, taking its cost, when a chat of this length may go out now; otherwise it is counted.
    bool Allow(std::size_t length, Clock::time_point now);
    // The chats dropped since the last call.
    unsigned long TakeDropped();

private:
    double bytes = 0;
    Clock::time_point refilled;
    unsigned long dropped = 0;
};
