/*
 * Scans each vertex's consecutive run of influences once, keeping the best joint so far.
 */
#include "host/import/present/heaviestjoints.h"

std::vector<int> heaviest_joints(const source::Primitive& p)
{
    const size_t count = p.positions.size();
    std::vector<int> best(count, -1);
    for (size_t v = 0; v < count; ++v)
    {
        float weight = 0.0f;
        for (size_t k = v * p.influences; k < (v + 1) * p.influences; ++k)
        {
            const float w = p.weights[k];
            // Negated so that a NaN weight is skipped too; a vertex without a positive weight
            // keeps -1.
            if (!(w > 0.0f))
                continue;
            if (w > weight || (w == weight && int(p.joints[k]) < best[v]))
            {
                weight = w;
                best[v] = p.joints[k];
            }
        }
    }
    return best;
}
