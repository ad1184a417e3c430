// The library's integer random numbers. One private generator feeds both Random and the
// engine's own EngineRand: the linear congruential generator of the 32-bit Windows C runtime
// (15-bit results, unseeded start), so the sequence is the same on every platform and every
// formula written for a RAND_MAX of 32767 holds. Each thread has its own sequence, starting
// from the unseeded state, as with that runtime.
#pragma once

#include <Engine/Export.h>

// lo + (r mod (hi − lo + 1)) for the next 15-bit draw r; requires lo <= hi (an inverted range
// gives lo). Values above lo + EngineRandMax never occur.
ENGINE_API int Random(int lo, int hi);

// Library-internal (not exported): the next draw, 0 to EngineRandMax.
int EngineRand();
constexpr int EngineRandMax = 32767;
