// A deadline for a run of waits that share one time-out: each wait is given what is left.
#pragma once

#include <chrono>

namespace net
{
class Deadline
{
public:
    // timeoutMs < 0: no deadline.
    explicit Deadline(int timeoutMs)
        : unlimited_(timeoutMs < 0), end_(Clock::now() + std::chrono::milliseconds(timeoutMs))
    {
    }

    bool Unlimited() const { return unlimited_; }
    // Whole milliseconds left, 0 once fewer than one are; -1 without a deadline.
    int LeftMs() const
    {
        if (unlimited_)
            return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool unlimited_;
    Clock::time_point end_;
};
} // namespace net
