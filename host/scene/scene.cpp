#include "host/scene/scene.h"

#include <stdexcept>

Scene::Scene()
    : ledger_(std::make_shared<ObjectLedger>()), root_(std::make_unique<SceneNode>("Scene Root", nullptr))
{
}

// The nodes go first, then the root. No destructor follows a node pointer (a skin's bones
// are plain references), so the order among the nodes does not matter.
Scene::~Scene() = default;

SceneNode& Scene::add_node(std::string name, SceneNode* parent)
{
    nodes_.push_back(std::make_unique<SceneNode>(std::move(name), parent ? parent : root_.get()));
    nodes_.back()->expect_grid_times(grid_times());
    return *nodes_.back();
}

void Scene::set_animation_range(TimeValue start, TimeValue end)
{
    if (start > end)
        throw std::invalid_argument("the animation range starts after it ends");
    range_.Set(start, end);
    root_->expect_grid_times(grid_times());
    for (auto& node : nodes_)
        node->expect_grid_times(grid_times());
}

size_t Scene::grid_times() const
{
    // The sampler's grid steps by 1/30 s (160 ticks) from 0 to the range's end.
    return range_.End() < 0 ? 0 : size_t(range_.End() / 160) + 1;
}

void Scene::set_frame_rate(int frames_per_second)
{
    if (frames_per_second <= 0 || TIME_TICKSPERSEC % frames_per_second != 0)
        throw std::invalid_argument("the frame rate must divide 4800 ticks per second");
    frame_rate_ = frames_per_second;
}
