#include "host/import/reshape/ancestormotion.h"

#include <cstddef>
#include <set>

std::vector<std::vector<TimeValue>> carry_ancestor_motion(const std::vector<std::vector<TimeValue>>& times,
                                                          const std::vector<int>& parent,
                                                          const std::vector<std::vector<int>>& mesh_bones)
{
    // Every walk reads the planned times, not times already carried: a node keyed for the
    // motion above it holds its own pose there, which moves no bone below it.
    std::vector<std::vector<TimeValue>> carried = times;
    std::vector<bool> bone(times.size(), false);
    for (const std::vector<int>& bones : mesh_bones)
    {
        for (int b : bones)
            bone[size_t(b)] = true;
        for (int b : bones)
        {
            std::set<TimeValue> keyed;
            for (int n = parent[size_t(b)]; n >= 0 && !bone[size_t(n)]; n = parent[size_t(n)])
                keyed.insert(times[size_t(n)].begin(), times[size_t(n)].end());
            if (keyed.empty())
                continue;
            keyed.insert(carried[size_t(b)].begin(), carried[size_t(b)].end());
            carried[size_t(b)].assign(keyed.begin(), keyed.end());
        }
        for (int b : bones)
            bone[size_t(b)] = false;
    }
    return carried;
}
