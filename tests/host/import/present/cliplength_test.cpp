// A clip's lengths as words: the exported range rounds the source's seconds to the nearest
// tick, then up to whole 1/30 s steps, as the bake lays its grid.
#include "host/import/present/cliplength.h"

#include <gtest/gtest.h>

namespace
{

TEST(ClipLength, TheRangeRoundsUpToWholeStepsAfterTheNearestTick)
{
    const struct
    {
        double seconds;
        long long steps;
        const char* text;
    } cases[] = {
        {0, 0, "0 s in the source, exported as 0 steps of 1/30 s (0 s)"},
        {1.0, 30, "1 s in the source, exported as 30 steps of 1/30 s (1 s)"},
        {1.25, 38, "1.25 s in the source, exported as 38 steps of 1/30 s (1.267 s)"},
        {1.0 / 30, 1, "0.033 s in the source, exported as 1 step of 1/30 s (0.033 s)"},
        // Within half a tick of a step (float seconds from a file): that step, not the next.
        {0.5 + 0.4 / 4800, 15, "0.5 s in the source, exported as 15 steps of 1/30 s (0.5 s)"},
        {0.5 + 1.0 / 4800, 16, "0.5 s in the source, exported as 16 steps of 1/30 s (0.533 s)"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(exported_steps(c.seconds), c.steps) << c.seconds;
        EXPECT_EQ(exported_range_ticks(c.seconds), c.steps * kExportGridStep) << c.seconds;
        EXPECT_EQ(clip_length_text(c.seconds), c.text);
    }
    EXPECT_EQ(length_seconds_text(1.5e9), "1.5e+09 s") << "a damaged duration stays readable";
    EXPECT_EQ(engine_length_text(1023, 990), "the engine plays it 1023 ms looping, 990 ms one-shot");
}

} // namespace
