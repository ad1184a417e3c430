// The text backlog keeps its texts whole and in order however appends and takes interleave, as
// its buffer is cut from the front and given back.
#include <server/Queue.h>

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>

TEST(TextBacklogTest, TextsComeOutWholeAndInOrderAcrossEveryCompaction)
{
    TextBacklog backlog;
    std::deque<std::string> expected;
    std::size_t expectedBytes = 0;
    std::mt19937 random(20240611);
    // Lengths from empty to longer than the buffer keeps after emptying.
    std::uniform_int_distribution<int> length(0, 70000);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 4000; ++step)
    {
        // Sometimes runs of tiny texts, sometimes long ones; takes a little rarer than appends.
        if (action(random) < 6 || expected.empty())
        {
            const int n = step % 500 < 250 ? length(random) % 8 : length(random);
            const std::string text(static_cast<std::size_t>(n), static_cast<char>('a' + step % 26));
            backlog.Append(text);
            expected.push_back(text);
            expectedBytes += text.size() + 1;
        }
        else
        {
            ASSERT_EQ(backlog.TakeFirst(), expected.front()) << "at step " << step;
            expectedBytes -= expected.front().size() + 1;
            expected.pop_front();
        }
        ASSERT_EQ(backlog.Size(), expectedBytes);
        ASSERT_EQ(backlog.Empty(), expected.empty());
    }
    while (!expected.empty())
    {
        ASSERT_EQ(backlog.TakeFirst(), expected.front());
        expected.pop_front();
    }
    EXPECT_TRUE(backlog.Empty());
    EXPECT_EQ(backlog.Size(), 0u);
}
