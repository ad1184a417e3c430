// Counting pictures over a measuring interval.
#include "FrameRate.h"

namespace
{
constexpr double Interval = 0.5;
}

void FrameRate::Tick(double seconds)
{
    ++pictures;
    elapsed += seconds;
    if (elapsed < Interval)
        return;
    perSecond = pictures / elapsed;
    pictures = 0;
    elapsed = 0;
}
