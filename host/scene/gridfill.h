#pragma once
// Every node's world transform at every grid time of the scene's range (whole 1/30 s from 0),
// made at once before an animation export, which asks for each bone at each of them. The
// answers are the very bits the lazy cache would give (scenenode.h); they are made on a few
// threads when there are enough of them to pay for the threads.
//
// Nothing is filled when the range holds no grid time, or when the transforms would take more
// than memory_cap bytes: the lazy cache answers as before.
#include <cstddef>

class Scene;

inline constexpr size_t kGridFillMemoryCap = size_t(64) << 20;

// Returns true when the transforms were filled. workers 0: as many as worker_count gives.
bool fill_grid_world_transforms(Scene& scene, size_t workers = 0, size_t memory_cap = kGridFillMemoryCap);
