// glPrint of a 255-character line against the GL call recorder: how many GL calls a print
// makes and how many of them are glCallLists (the whole string in one), and the engine's own
// cost per print with GL reduced to recording the calls.
#include "FontText.h"

#include <GlRecorder.h>

#include <Engine/assets/Font.h>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
void BM_PrintLongestLineRecorded(benchmark::State &state)
{
    const std::string texture = WriteBenchFontTexture();
    CEng_Font font;
    font.Font_Init(texture.c_str(), 4, 8);
    const std::string line = LongestLine();
    double calls = 0;
    double callLists = 0;
    for (auto _ : state)
    {
        GlRecorder::Reset();
        font.glPrint(0, 0, "%s", line.c_str());
        calls = double(GlRecorder::Calls().size());
        callLists = double(GlRecorder::CallsNamed("glCallLists").size());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["gl_calls_per_print"] = calls;
    state.counters["glCallLists_per_print"] = callLists;
    font.Font_Shutdown();
    std::remove(texture.c_str());
}
BENCHMARK(BM_PrintLongestLineRecorded)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
