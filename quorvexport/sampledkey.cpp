/*
 * Turns sampled bone transforms into animation keys, spreading the work over a worker pool.
 * keys_from packs its arguments into one job and cuts the keys into parts; make_part runs each
 * part and calls key_from for every key in it. Parts write separate ranges of the output, so the
 * keys need no lock.
 */
#include "quorvexport/sampledkey.h"

#include "hostsdk/decomp.h"
#include "hostsdk/matrix3.h"
#include "platform/workers.h"

#include <algorithm>

namespace
{

// Parts of at least this many keys: fewer would cost more in handing out than they save.
constexpr size_t keys_per_part = 128;

struct KeysJob
{
    const Matrix3* worlds;
    const Matrix3* parent_worlds;
    size_t count;
    size_t part_size;
    const Matrix3* from_bind_local;
    SampledKey* keys;
    const ParentInverses* shared;
};

void make_part(void* context, size_t part)
{
    const KeysJob& job = *static_cast<const KeysJob*>(context);
    // The last part may be shorter, so its end is held to count.
    const size_t end = std::min(job.count, (part + 1) * job.part_size);
    for (size_t i = part * job.part_size; i < end; ++i)
    {
        if (!job.parent_worlds)
        {
            job.keys[i] = key_from(job.worlds[i], nullptr, *job.from_bind_local);
            continue;
        }
        // Nothing locks known and inverses, so keys handled at the same time must not share a grid
        // step.
        if (const ParentInverses* shared = job.shared)
        {
            const int64_t g = shared->steps[i];
            if (!shared->known[g])
            {
                shared->inverses[g] = Inverse(job.parent_worlds[i]);
                shared->known[g] = true;
            }
            job.keys[i] = key_from(job.worlds[i], &shared->inverses[g], *job.from_bind_local);
            continue;
        }
        const Matrix3 parent_inverse = Inverse(job.parent_worlds[i]);
        job.keys[i] = key_from(job.worlds[i], &parent_inverse, *job.from_bind_local);
    }
}

} // namespace

SampledKey key_from(const Matrix3& world, const Matrix3* parent_inverse, const Matrix3& from_bind_local)
{
    // The order of the products matters: world, then the parent's inverse, then the bind inverse.
    // Only rotation and translation are kept from the decomposition, and duration stays 0.
    Matrix3 tm = world;
    if (parent_inverse)
        tm = tm * *parent_inverse;
    tm = tm * from_bind_local;
    AffineParts parts;
    decomp_affine(tm, &parts);

    SampledKey key;
    key.rotation[0] = parts.q.x;
    key.rotation[1] = parts.q.y;
    key.rotation[2] = parts.q.z;
    key.rotation[3] = parts.q.w;
    key.translation[0] = parts.t.x;
    key.translation[1] = parts.t.y;
    key.translation[2] = parts.t.z;
    return key;
}

void keys_from(platform::WorkerPool& pool, const Matrix3* worlds, const Matrix3* parent_worlds, size_t count,
               const Matrix3& from_bind_local, SampledKey* keys, const ParentInverses* shared)
{
    // With 1000 keys and 3 pool threads this gives min(7, 16) = 7 parts of 143 keys, the last one
    // holding 142. A count of 0 still makes one part, which does nothing.
    const size_t most_parts = std::max<size_t>(1, count / keys_per_part);
    // A few parts a thread, so that a thread the machine slows down holds up little.
    const size_t parts = std::min<size_t>(most_parts, 4 * (size_t(pool.threads()) + 1));
    const KeysJob job{worlds,
                      parent_worlds,
                      count,
                      (count + parts - 1) / parts,
                      &from_bind_local,
                      keys,
                      parent_worlds ? shared : nullptr};
    // The job lives on this stack frame, so run must finish every part before it returns.
    pool.run(parts, make_part, const_cast<KeysJob*>(&job));
}
