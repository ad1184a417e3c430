// Particle system cost per particle for pools of 1k to 1M: the advance with emission
// (Update mode 2, one picture at 60 Hz) and Render. Each row also shows the share of the
// update spent drawing random numbers and the heap allocations per frame once the pool
// exists, counted by the replaced allocation functions below. Render runs with no GL context
// current, so the GL library's entry points do nothing and the figure is the engine's own
// loop plus the call overhead. The closing lines give the update's CPU time per slot at 10k and
// 1M against its targets.
#include "GoalReport.h"

#include <Engine/math/Random.h>
#include <Engine/scene/ParticleSystem.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

namespace
{
std::atomic<long> newCalls{0};
std::atomic<long> mallocCalls{0};

void *Allocate(std::size_t size)
{
    ++newCalls;
    return std::malloc(size ? size : 1);
}

// Kept out of line: seeing free applied to what operator new returned, the compiler would
// take these replacements for a mismatched pair.
[[gnu::noinline]] void Release(void *block)
{
    std::free(block);
}
} // namespace

void *operator new(std::size_t size)
{
    if (void *block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return Allocate(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return Allocate(size);
}
void operator delete(void *block) noexcept
{
    Release(block);
}
void operator delete[](void *block) noexcept
{
    Release(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    Release(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept
{
    Release(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    Release(block);
}

// The C allocator too (GL libraries allocate with it), through glibc's own entry points;
// sanitizers bring their own malloc, so there it stays uncounted.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);
extern "C" void *malloc(std::size_t size)
{
    ++mallocCalls;
    return __libc_malloc(size);
}
extern "C" void *calloc(std::size_t count, std::size_t size)
{
    ++mallocCalls;
    return __libc_calloc(count, size);
}
extern "C" void *realloc(void *block, std::size_t size)
{
    ++mallocCalls;
    return __libc_realloc(block, size);
}
#endif

namespace
{
constexpr float FrameTime = 1.0f / 60;
constexpr int BirthDraws = 27;
using Clock = std::chrono::steady_clock;

// Sparks of about a second: the rate refills the pool once per second, so it stays nearly
// full and every frame frees and births about a sixtieth of it.
void Configure(CEng_Particle_System &system, int pool)
{
    system.Set_ParticlesPerSec(unsigned(pool));
    system.Set_Life(1);
    system.LifeVariation = 0.25f;
    system.Set_Velocity(1, 1, 1);
    system.Set_Speed(5);
    system.SpeedVariation = 1;
    system.Set_Angle(30);
    system.Set_Size(1, 0.1f);
    system.SizeVariation = 0.2f;
    system.Set_Alpha(1, 0);
    system.Set_Color(1, 0.5f, 0, 1, 0, 0);
    system.ColorVariation.Set(0.1f, 0.1f, 0.1f);
    system.Set_Gravity(0, -9.8f, 0);
    system.Set_Spread(-1, 1, 10);
    system.Initialize(pool);
}

// A picture clock that keeps its values small, so float time keeps its precision however
// long the benchmark runs.
class PictureClock
{
public:
    explicit PictureClock(CEng_Particle_System &system) : system(system) {}
    void Step()
    {
        now += FrameTime;
        if (now > 100)
        {
            now -= 100;
            system.LastTime -= 100;
        }
        system.Update(now, 2, 0);
    }

private:
    CEng_Particle_System &system;
    float now = 0;
};

int CountAlive(const CEng_Particle_System &system)
{
    int alive = 0;
    for (int i = 0; i < system.ParticleCount; ++i)
        alive += system.Particles[i].Age >= 0;
    return alive;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The share of an update's time that its births spend in the generator: the update timed
// alone, the births of as many frames counted in a separate pass, and their draws timed.
double RandomShare(CEng_Particle_System &system, PictureClock &clock)
{
    constexpr int Frames = 120;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < Frames; ++i)
        clock.Step();
    const double updateSeconds = SecondsSince(start);

    long births = 0;
    for (int i = 0; i < Frames; ++i)
    {
        clock.Step();
        births += CountAlive(system) - long(system.ActiveCount);
    }

    start = Clock::now();
    int sink = 0;
    for (long i = 0; i < births * BirthDraws; ++i)
        sink += EngineRand();
    benchmark::DoNotOptimize(sink);
    return SecondsSince(start) / updateSeconds;
}

// Heap allocations per frame over a run of frames outside the timed loop, so that only the
// engine's own calls are counted.
template <typename Frame> void CountAllocations(benchmark::State &state, int pool, Frame frame)
{
    constexpr int Frames = 60;
    const long newBefore = newCalls, mallocBefore = mallocCalls;
    for (int i = 0; i < Frames; ++i)
        frame();
    // Both read before the counters below allocate.
    const long news = newCalls - newBefore, mallocs = mallocCalls - mallocBefore;
    state.counters["new_per_frame"] = double(news) / Frames;
    state.counters["malloc_per_frame"] = double(mallocs) / Frames;
    state.counters["per_particle"] = benchmark::Counter(
        double(pool), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Warm(PictureClock &clock)
{
    for (int i = 0; i < 120; ++i)
        clock.Step();
}

void BM_ParticleUpdate(benchmark::State &state)
{
    const int pool = int(state.range(0));
    CEng_Particle_System system;
    Configure(system, pool);
    PictureClock clock(system);
    Warm(clock);

    for (auto _ : state)
        clock.Step();
    CountAllocations(state, pool, [&] { clock.Step(); });
    state.counters["alive"] = double(system.Active_Particles());
    state.counters["rand_share"] = RandomShare(system, clock);
}

void BM_ParticleRender(benchmark::State &state)
{
    const int pool = int(state.range(0));
    CEng_Particle_System system;
    Configure(system, pool);
    PictureClock clock(system);
    Warm(clock);

    for (auto _ : state)
        system.Render();
    CountAllocations(state, pool, [&] { system.Render(); });
}
} // namespace

BENCHMARK(BM_ParticleUpdate)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleRender)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintGoalHeading("particle update, CPU time per slot");
    for (const auto &[pool, most] : {std::pair{10000, 6.0}, std::pair{1000000, 12.0}})
        PrintGoal("Update(now, 2, 0) at " + std::to_string(pool) + " slots",
                  reporter.Seconds("BM_ParticleUpdate/" + std::to_string(pool)) / pool * 1e9, most,
                  " ns");
    benchmark::Shutdown();
    return 0;
}
