/*
 * Fills three process slots with handlers that append a letter to one shared trace, and checks
 * that starting runs P, S, R whatever the filling order, and stopping runs r, p, passing over the
 * null stop handler.
 */
#include "basic/processobjects.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string g_trace;
}

TEST(ProcessObjects, StartInSlotOrderStopInReverse)
{
    set_process_slot(ProcessSlot::reporter, [] { g_trace += "R"; }, [] { g_trace += "r"; });
    set_process_slot(ProcessSlot::profiler, [] { g_trace += "P"; }, [] { g_trace += "p"; });
    set_process_slot(ProcessSlot::prefs, [] { g_trace += "S"; }, nullptr);

    start_process_objects();
    start_process_objects(); // already started: nothing runs twice
    EXPECT_TRUE(process_objects_started());
    stop_process_objects();
    stop_process_objects();
    EXPECT_FALSE(process_objects_started());
    EXPECT_EQ(g_trace, "PSRrp");
}
