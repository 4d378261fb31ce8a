/*
 * Forwards the SDK's global functions to one replaceable object, looked up on each call, so a
 * newly installed one answers from the next call.
 */
#include "hostsdk/hostservices.h"

namespace
{

// Not owned, never deleted here; null selects the defaults.
HostServices* installed = nullptr;

HostServices& defaults()
{
    static HostServices services;
    return services;
}

} // namespace

HostServices::~HostServices() = default;

int HostServices::frame_rate()
{
    return 30;
}

int HostServices::ticks_per_frame()
{
    // The call is virtual, so overriding frame_rate() alone changes this too: 25 gives 192, while
    // zero or less falls back to 160.
    const int rate = frame_rate();
    return rate > 0 ? TIME_TICKSPERSEC / rate : TIME_TICKSPERSEC / 30;
}

void HostServices::center_window(HWND, HWND) {}

void HostServices::init_custom_controls(HINSTANCE) {}

HostServices* set_host_services(HostServices* services)
{
    HostServices* previous = installed;
    installed = services;
    return previous;
}

HostServices& host_services()
{
    return installed ? *installed : defaults();
}

int GetTicksPerFrame()
{
    return host_services().ticks_per_frame();
}
int GetFrameRate()
{
    return host_services().frame_rate();
}
void CenterWindow(HWND window, HWND parent)
{
    host_services().center_window(window, parent);
}
void InitCustomControls(HINSTANCE module)
{
    host_services().init_custom_controls(module);
}
