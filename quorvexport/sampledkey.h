#pragma once
// One key of the animation file, and the arithmetic that makes it from what the host gives:
// the bone's world transform at the key's time and the inverse of its parent bone's. The
// host is asked on the exporter's thread alone; the products and decompositions, the bulk
// of a long clip's work, need nothing from it and may be shared out among a pool's threads.
#include <cstddef>
#include <cstdint>

class Matrix3;

namespace platform
{
class WorkerPool;
}

// One key as the file stores it.
struct SampledKey
{
    float duration = 0.0f;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float translation[3] = {0.0f, 0.0f, 0.0f};
};

// The key of a bone whose world transform is world: relative to its parent bone's (none for
// a root, parent_inverse null) and to its bind local transform (from_bind_local, the inverse).
SampledKey key_from(const Matrix3& world, const Matrix3* parent_inverse, const Matrix3& from_bind_local);

// A parent bone's inverse world transforms by grid step, shared by its child bones: each is
// taken once, by the first child whose key needs it. steps[i] is the grid step of key i.
struct ParentInverses
{
    Matrix3* inverses; // written where known is set
    bool* known;
    const int64_t* steps;
};

// keys[i] = key_from(worlds[i], the inverse of parent_worlds[i] (none when parent_worlds is
// null), from_bind_local) for every i below count, shared among the pool's threads and the
// caller's; the inverses are taken there too, or found in `shared` when given.
void keys_from(platform::WorkerPool& pool, const Matrix3* worlds, const Matrix3* parent_worlds, size_t count,
               const Matrix3& from_bind_local, SampledKey* keys, const ParentInverses* shared = nullptr);
