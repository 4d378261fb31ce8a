#pragma once
// Host-wide services behind the SDK's global functions.
//
// GetTicksPerFrame, GetFrameRate, CenterWindow and InitCustomControls are global functions of
// the host's core library. Here they reach the HostServices object that the host registers at
// start; before that (and after set_host_services(nullptr)) a default one answers: 30 frames
// per second, 160 ticks per frame, and windows are neither moved nor controls initialised.
#include "hostsdk/api.h"
#include "hostsdk/hosttypes.h"

class HOSTSDK_API HostServices
{
public:
    virtual ~HostServices();

    virtual int frame_rate();
    // Ticks per frame; by default TIME_TICKSPERSEC / frame_rate().
    virtual int ticks_per_frame();
    virtual void center_window(HWND window, HWND parent);
    virtual void init_custom_controls(HINSTANCE module);
};

// Installs the services (null restores the defaults) and returns the previous ones (null when
// the defaults were installed). The object must outlive its installation.
HOSTSDK_API HostServices* set_host_services(HostServices* services);
// The services in force.
HOSTSDK_API HostServices& host_services();

HOSTSDK_API int GetTicksPerFrame();
HOSTSDK_API int GetFrameRate();
HOSTSDK_API void CenterWindow(HWND window, HWND parent);
HOSTSDK_API void InitCustomControls(HINSTANCE module);
