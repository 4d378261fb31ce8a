#include "tristrip/meshwarnings.h"

#include "platform/debugoutput.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tristrip_detail
{

namespace
{

// Groups `values` by `keys` (each below key_count) in one counting pass, then sorts each
// group, so equal (key, value) pairs end up next to each other. Linear apart from the
// sorts of the groups, which are as small as a vertex's valence.
struct Buckets
{
    std::vector<size_t> start; // group of key k is [start[k], start[k + 1])
    std::vector<uint32_t> values;
};

Buckets bucket(const std::vector<uint32_t>& keys, const std::vector<uint32_t>& values, size_t key_count)
{
    Buckets b;
    b.start.assign(key_count + 1, 0);
    for (uint32_t k : keys)
        ++b.start[k + 1];
    for (size_t k = 0; k < key_count; ++k)
        b.start[k + 1] += b.start[k];
    std::vector<size_t> fill(b.start.begin(), b.start.end() - 1);
    b.values.resize(values.size());
    for (size_t i = 0; i < keys.size(); ++i)
        b.values[fill[keys[i]]++] = values[i];
    for (size_t k = 0; k < key_count; ++k)
        std::sort(b.values.begin() + b.start[k], b.values.begin() + b.start[k + 1]);
    return b;
}

// Calls `on_run(length)` for every run of equal values within one group.
template <class OnRun> void for_each_run(const Buckets& b, OnRun on_run)
{
    for (size_t k = 0; k + 1 < b.start.size(); ++k)
    {
        size_t i = b.start[k];
        const size_t end = b.start[k + 1];
        while (i < end)
        {
            size_t j = i + 1;
            while (j < end && b.values[j] == b.values[i])
                ++j;
            on_run(j - i);
            i = j;
        }
    }
}

void report_crowded_edges(const unsigned int* indices, size_t index_count, size_t vertex_count)
{
    // An edge is keyed by its lower vertex and identified within that group by the higher one.
    std::vector<uint32_t> low, high;
    low.reserve(index_count);
    high.reserve(index_count);
    for (size_t t = 0; t < index_count; t += 3)
        for (size_t e = 0; e < 3; ++e)
        {
            const uint32_t a = indices[t + e], b = indices[t + (e + 1) % 3];
            low.push_back(std::min(a, b));
            high.push_back(std::max(a, b));
        }
    for_each_run(bucket(low, high, vertex_count),
                 [](size_t triangles)
                 {
                     for (size_t extra = 2; extra < triangles; ++extra)
                         platform::output_debug_string(k_edge_warning);
                 });
}

void report_duplicates(const unsigned int* indices, size_t index_count, size_t vertex_count)
{
    // Rotating each triangle to start at its lowest index makes the same triangle in the same
    // winding look the same however its corners were listed; the reversed triangle does not.
    // Indices are below 65,536, so the other two corners pack into one 32-bit value.
    std::vector<uint32_t> first, rest;
    first.reserve(index_count / 3);
    rest.reserve(index_count / 3);
    for (size_t t = 0; t < index_count; t += 3)
    {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        uint32_t r0 = a, r1 = b, r2 = c;
        if (b < a && b < c)
            r0 = b, r1 = c, r2 = a;
        else if (c < a && c < b)
            r0 = c, r1 = a, r2 = b;
        first.push_back(r0);
        rest.push_back(r1 << 16 | r2);
    }
    for_each_run(bucket(first, rest, vertex_count),
                 [](size_t copies)
                 {
                     for (size_t extra = 1; extra < copies; ++extra)
                         platform::output_debug_string(k_duplicate_warning);
                 });
}

} // namespace

void report_mesh_warnings(const unsigned int* indices, size_t index_count, size_t vertex_count)
{
    report_crowded_edges(indices, index_count, vertex_count);
    report_duplicates(indices, index_count, vertex_count);
}

} // namespace tristrip_detail
