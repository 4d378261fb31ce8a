/*
 * Checks that the global host functions answer with defaults until a HostServices object is
 * installed, and again once it is removed.
 */
#include "hostsdk/hostservices.h"
#include "hostsdk/sdk.h"

#include <gtest/gtest.h>

namespace
{

TEST(HostServices, DefaultsAreThirtyFramesOfOneHundredSixtyTicks)
{
    EXPECT_EQ(GetFrameRate(), 30);
    EXPECT_EQ(GetTicksPerFrame(), 160);
    CenterWindow(nullptr, nullptr);
    InitCustomControls(nullptr);
}

struct FilmServices : HostServices
{
    int frame_rate() override { return 24; }
    void init_custom_controls(HINSTANCE module) override { initialised = module; }
    HINSTANCE initialised = nullptr;
};

TEST(HostServices, GlobalFunctionsReachTheInstalledServicesUntilRemoved)
{
    FilmServices film;
    EXPECT_EQ(set_host_services(&film), nullptr);
    EXPECT_EQ(GetFrameRate(), 24);
    // Not overridden, yet it follows the frame rate: 30 * 160 = 24 * 200 = 4800 ticks a second.
    EXPECT_EQ(GetTicksPerFrame(), 200);
    int module = 0;
    InitCustomControls(&module);
    EXPECT_EQ(film.initialised, &module);
    // Removed before the local object is destroyed.
    EXPECT_EQ(set_host_services(nullptr), &film);
    EXPECT_EQ(GetTicksPerFrame(), 160);
}

} // namespace
