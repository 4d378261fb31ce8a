#pragma once
// Every node's world transform at every grid time of the scene's range (whole 1/30 s from 0),
// made at once before an animation export, which asks for each bone at each of them. The
// answers are the very bits the lazy cache would give (scenenode.h); they are made on the
// pool's threads (null: the calling thread's alone).
//
// Nothing is filled when the range holds no grid time, when the transforms would take more
// than limits.memory_cap bytes, or when there are too few to share among threads: the lazy
// cache answers as before.
#include <cstddef>

class Scene;
namespace platform
{
class WorkerPool;
}

struct GridFillLimits
{
    size_t memory_cap = size_t(64) << 20;
    // Fewer transforms than this are left to the lazy cache: threads would cost more (a
    // transform is a fraction of a microsecond, waking a thread tens).
    size_t parallel_from = 32768;
};

// Returns true when the transforms were filled.
bool fill_grid_world_transforms(Scene& scene, platform::WorkerPool* pool, const GridFillLimits& limits = {});
