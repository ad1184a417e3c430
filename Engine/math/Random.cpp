// The library's own random-number generator. The C library's rand cannot be used: glibc's
// RAND_MAX is 2^31 - 1, and formulas written for 15-bit draws, such as the particle system's
// (first - second) / 32767 spread, would leave their range. This is the generator of the 32-bit
// Windows C runtime, so the sequence is identical on every platform.
#include <Engine/math/Random.h>

#include <cstdint>

namespace
{
// Per thread, starting unseeded at 1, as that runtime keeps it; this also keeps threads that
// draw numbers from racing on one state.
thread_local std::uint32_t randomState = 1;
} // namespace

RandomRun::RandomRun() : state(randomState) {}

RandomRun::~RandomRun()
{
    randomState = state;
}

int EngineRand()
{
    return RandomRun().Next();
}

int Random(int lo, int hi)
{
    return RandomRun().Between(lo, hi);
}
