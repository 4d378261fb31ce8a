#pragma once
// The host's answers to the SDK's global functions (GetTicksPerFrame, GetFrameRate,
// CenterWindow, InitCustomControls), installed for as long as the object lives.
#include "hostsdk/hostservices.h"

class SceneServices final : public HostServices
{
public:
    // Installs itself, with the scene's frame rate (a divisor of 4800); the services that
    // were installed before come back when it goes.
    explicit SceneServices(int frames_per_second);
    ~SceneServices() override;
    SceneServices(const SceneServices&) = delete;
    SceneServices& operator=(const SceneServices&) = delete;

    // What the plug-in asked for.
    int centred_windows() const { return centred_windows_; }
    HINSTANCE controls_module() const { return controls_module_; }
    int controls_initialised() const { return controls_initialised_; }

    int frame_rate() override { return frames_per_second_; }
    void center_window(HWND, HWND) override { ++centred_windows_; }
    void init_custom_controls(HINSTANCE module) override
    {
        controls_module_ = module;
        ++controls_initialised_;
    }

private:
    int frames_per_second_;
    HostServices* previous_;
    int centred_windows_ = 0;
    HINSTANCE controls_module_ = nullptr;
    int controls_initialised_ = 0;
};
