// glPrint of a 255-character line on Mesa's offscreen context: prints per second, each one
// finished (glFinish), so the figure includes drawing the 255 glyph quads.
#include "FontText.h"

#include <OffscreenContext.h>

#include <Engine/assets/Font.h>
#include <Engine/platform/GL.h>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
void BM_PrintLongestLine(benchmark::State &state)
{
    OffscreenContext context(1024, 64);
    const std::string texture = WriteBenchFontTexture();
    CEng_Font font;
    font.Font_Init(texture.c_str(), 4, 8);
    const std::string line = LongestLine();
    for (auto _ : state)
    {
        font.glPrint(0, 0, 1024, 64, "%s", line.c_str());
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["characters"] = double(line.size());
    font.Font_Shutdown();
    std::remove(texture.c_str());
}
BENCHMARK(BM_PrintLongestLine)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
