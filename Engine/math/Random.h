// The library's integer random numbers. One private generator feeds both Random and the
// engine's own EngineRand: the linear congruential generator of the 32-bit Windows C runtime
// (15-bit results, unseeded start), so the sequence is the same on every platform and every
// formula written for a RAND_MAX of 32767 holds. Each thread has its own sequence, starting
// from the unseeded state, as with that runtime.
#pragma once

#include <Engine/Export.h>

#include <cstdint>

// lo + (r mod (hi − lo + 1)) for the next 15-bit draw r; requires lo <= hi (an inverted range
// gives lo). Values above lo + EngineRandMax never occur.
ENGINE_API int Random(int lo, int hi);

// Library-internal (not exported): the next draw, 0 to EngineRandMax.
int EngineRand();
constexpr int EngineRandMax = 32767;

// Library-internal (not exported): a run of draws from the calling thread's generator, taken
// from a copy of its state that goes back to the thread when the run ends. Reaching the
// thread's own state from a shared library costs a call per draw; a run reaches it twice. The
// draws are those EngineRand would give; nothing else may draw on the thread during a run.
class RandomRun
{
public:
    RandomRun();
    ~RandomRun();
    RandomRun(const RandomRun &) = delete;
    RandomRun &operator=(const RandomRun &) = delete;

    // The next draw, 0 to EngineRandMax.
    int Next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fffu);
    }
    // Random(lo, hi) from this run.
    int Between(int lo, int hi)
    {
        // An inverted range has no values; lo avoids the remainder by zero that hi = lo - 1
        // would cause. The span is taken in 64 bits so that a range as wide as int does not
        // overflow.
        if (hi < lo)
            return lo;
        const long long span = static_cast<long long>(hi) - lo + 1;
        const int draw = Next();
        // The narrower division where the span allows; the remainder is the same.
        if (span <= EngineRandMax)
            return lo + static_cast<int>(unsigned(draw) % unsigned(span));
        return lo + static_cast<int>(draw % span);
    }

private:
    std::uint32_t state;
};
