// Each user's chats go through a bucket of the server's own kind, asked for more than a chat
// costs: a chat the server reads a little later than it was sent still finds its allowance.
#include "ChatPacer.h"

#include <chrono>
#include <thread>

namespace
{
constexpr std::size_t Headroom = 1024;
constexpr auto Poll = std::chrono::milliseconds(5);
} // namespace

ChatPacer::ChatPacer(std::size_t users) : rates(users)
{
    for (ChatRate &rate : rates)
        rate.Reset(ChatRate::Clock::now());
}

std::size_t ChatPacer::Next(std::size_t length)
{
    for (;;)
    {
        const auto now = ChatRate::Clock::now();
        for (std::size_t tried = 0; tried < rates.size(); ++tried)
        {
            const std::size_t user = turn;
            turn = (turn + 1) % rates.size();
            if (rates[user].Allow(length + Headroom, now))
                return user;
        }
        std::this_thread::sleep_for(Poll);
    }
}
