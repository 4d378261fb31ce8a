#include "host/scene/gridfill.h"

#include "host/scene/scene.h"
#include "host/scene/workers.h"

#include <algorithm>
#include <vector>

namespace
{

constexpr TimeValue kGridStep = 160;

// Below this many transforms in all the fill runs on the calling thread.
constexpr size_t kParallelFillTransforms = 8192;

// The grid steps the range reaches, first to last; false when it reaches none.
bool grid_steps(Interval range, size_t& first, size_t& last)
{
    if (range.End() < 0 || range.End() < range.Start())
        return false;
    const TimeValue start = std::max<TimeValue>(range.Start(), 0);
    first = size_t((int64_t(start) + kGridStep - 1) / kGridStep);
    last = size_t(range.End() / kGridStep);
    return first <= last;
}

} // namespace

bool fill_grid_world_transforms(Scene& scene, size_t workers, size_t memory_cap)
{
    size_t first = 0, last = 0;
    if (!grid_steps(scene.GetAnimRange(), first, last))
        return false;
    // Parents come before their children: a node is added under a parent that exists.
    std::vector<SceneNode*> nodes{&scene.root()};
    for (size_t i = 0; i < scene.node_count(); ++i)
        nodes.push_back(&scene.node(i));
    const size_t steps = last + 1;
    if (steps > memory_cap / sizeof(Matrix3) / nodes.size())
        return false;
    for (SceneNode* node : nodes)
        if (!node->make_grid_room(steps))
        {
            for (SceneNode* made : nodes)
                made->make_grid_room(0);
            return false;
        }

    const size_t count = last - first + 1;
    if (workers == 0)
        workers = count * nodes.size() < kParallelFillTransforms ? 1 : worker_count(nodes.size());
    // A controller remembers where it last looked, so each node's local transforms are made by
    // one thread; the products then go by time, each thread down the tree at its own times.
    run_tasks(nodes.size(), workers, [&](size_t n) { nodes[n]->put_local_on_grid(first, last); });
    const size_t chunks = std::min(workers, count);
    run_tasks(chunks, workers,
              [&](size_t c)
              {
                  const size_t from = first + count * c / chunks;
                  const size_t to = first + count * (c + 1) / chunks;
                  for (SceneNode* node : nodes)
                      node->make_world_on_grid(from, to - 1);
              });
    return true;
}
