// Strips per second on a 120,000-triangle grid (300 x 200 quads, 60,501 vertices), with the
// settings the exporter uses: a 16-entry cache and stitching on, so one strip per call.
//   cmake --preset bench && cmake --build --preset bench && build/bench/bin/tristrip_bench
#include "tristrip/tristrip.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

std::vector<uint16_t> grid_mesh(int columns, int rows)
{
    std::vector<uint16_t> list;
    const int stride = columns + 1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const uint16_t a = uint16_t(y * stride + x), b = uint16_t(a + 1), c = uint16_t(a + stride),
                           d = uint16_t(c + 1);
            list.insert(list.end(), {a, c, b, b, c, d});
        }
    return list;
}

void generate_strip(benchmark::State& state, unsigned int cache_size)
{
    const std::vector<uint16_t> list = grid_mesh(300, 200);
    unsigned int strip_length = 0;
    for (auto _ : state)
    {
        SetCacheSize(cache_size);
        SetStitchStrips(true);
        PrimitiveGroup* groups = nullptr;
        unsigned short count = 0;
        if (!GenerateStrips(list.data(), unsigned(list.size()), &groups, &count))
        {
            state.SkipWithError("GenerateStrips failed");
            break;
        }
        strip_length = groups[0].numIndices;
        benchmark::DoNotOptimize(groups[0].indices);
        ReleasePrimitiveGroups(groups);
    }
    state.SetItemsProcessed(state.iterations()); // items/s = strips per second
    state.counters["triangles"] = double(list.size() / 3);
    state.counters["strip_indices"] = strip_length;
}

// The exporter's setting, and a cache too small to model (ordered for the shortest strip).
void BM_GenerateStrips_Cache16(benchmark::State& state)
{
    generate_strip(state, 16);
}
void BM_GenerateStrips_NoCache(benchmark::State& state)
{
    generate_strip(state, 0);
}
BENCHMARK(BM_GenerateStrips_Cache16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateStrips_NoCache)->Unit(benchmark::kMillisecond);

} // namespace
