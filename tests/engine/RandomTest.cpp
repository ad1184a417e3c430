// The library's generator: the Windows C runtime's sequence, shared by Random and EngineRand,
// one sequence per thread.
#include <Engine/math/Random.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
// The unseeded sequence of the 32-bit Windows C runtime's rand().
const std::vector<int> WindowsSequence = {41,    18467, 6334,  26500, 19169,
                                          15724, 11478, 29358, 26962, 24464};

// Each thread starts from the unseeded state, so a fresh thread sees the sequence from its start
// whatever other tests have drawn.
void OnFreshThread(const std::function<void()> &body)
{
    std::thread(body).join();
}
} // namespace

TEST(Random, EngineRandIsTheWindowsSequence)
{
    std::vector<int> drawn;
    OnFreshThread(
        [&]
        {
            for (size_t i = 0; i < WindowsSequence.size(); ++i)
                drawn.push_back(EngineRand());
        });
    EXPECT_EQ(drawn, WindowsSequence);
}

TEST(Random, RangesTakeTheRemainderOfTheSharedDraws)
{
    struct Case
    {
        int lo, hi;
    } cases[] = {{5, 5}, {1, 6}, {-10, 10}, {0, 32767}, {0, 100000}, {INT_MIN, INT_MAX}};
    for (const Case &c : cases)
    {
        std::vector<int> drawn;
        OnFreshThread(
            [&]
            {
                // Alternating with EngineRand shows the two share one generator.
                for (size_t i = 0; i < WindowsSequence.size(); ++i)
                    drawn.push_back(i % 2 ? EngineRand() : Random(c.lo, c.hi));
            });
        for (size_t i = 0; i < WindowsSequence.size(); ++i)
        {
            const long long span = (long long)c.hi - c.lo + 1;
            const int expected = i % 2 ? WindowsSequence[i] : int(c.lo + WindowsSequence[i] % span);
            EXPECT_EQ(drawn[i], expected) << c.lo << ".." << c.hi << " draw " << i;
        }
    }
}

TEST(Random, StaysInItsRange)
{
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
    {
        const int r = Random(1, 6);
        ASSERT_GE(r, 1);
        ASSERT_LE(r, 6);
        seen.insert(r);
        // Wider than the generator: nothing above lo + EngineRandMax.
        const int wide = Random(-5, 1000000);
        ASSERT_GE(wide, -5);
        ASSERT_LE(wide, -5 + EngineRandMax);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(Random, InvertedRangeGivesLo)
{
    // hi = lo - 1 would make the remainder divide by zero.
    EXPECT_EQ(Random(3, 2), 3);
    EXPECT_EQ(Random(10, -10), 10);
}

TEST(Random, ThreadsHaveTheirOwnSequence)
{
    std::vector<int> first, second;
    std::thread a(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                first.push_back(EngineRand());
        });
    std::thread b(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                second.push_back(EngineRand());
        });
    a.join();
    b.join();
    EXPECT_EQ(first, std::vector<int>(WindowsSequence.begin(), WindowsSequence.begin() + 3));
    EXPECT_EQ(second, first);
}
