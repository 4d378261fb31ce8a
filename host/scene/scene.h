#pragma once
// The host's scene: the node tree under a root, the animation range, the frame rate and the
// main window, offered to a plug-in as the SDK's Interface.
#include "host/scene/scenenode.h"
#include "host/scene/sceneobject.h"
#include "hostsdk/interface.h"

#include <memory>
#include <string>
#include <vector>

class Scene final : public Interface
{
public:
    // An empty scene: a root named "Scene Root", range 0 to 0, 30 frames per second.
    Scene();
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneNode& root() { return *root_; }
    // A new node, the last child of parent (the root when null).
    SceneNode& add_node(std::string name, SceneNode* parent = nullptr);
    // The nodes other than the root, in the order they were added.
    size_t node_count() const { return nodes_.size(); }
    SceneNode& node(size_t i) { return *nodes_[i]; }

    // Both ends inclusive; start must not be after end.
    void set_animation_range(TimeValue start, TimeValue end);
    // Frames per second, a divisor of 4800 (so a frame is a whole number of ticks).
    void set_frame_rate(int frames_per_second);
    int frame_rate() const { return frame_rate_; }
    void set_main_window(HWND window) { main_window_ = window; }

    // Bookkeeping of objects handed to a plug-in (see sceneobject.h).
    const std::shared_ptr<ObjectLedger>& ledger() const { return ledger_; }

    INode* GetRootNode() override { return root_.get(); }
    HWND GetMAXHWnd() override { return main_window_; }
    Interval GetAnimRange() override { return range_; }

private:
    // The grid times of the world-transform caches that the range reaches (scenenode.h).
    size_t grid_times() const;

    std::shared_ptr<ObjectLedger> ledger_;
    std::unique_ptr<SceneNode> root_;
    std::vector<std::unique_ptr<SceneNode>> nodes_;
    Interval range_{0, 0};
    int frame_rate_ = 30;
    HWND main_window_ = nullptr;
};
