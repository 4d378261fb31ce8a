#include "tristrip/meshwarnings.h"

#include "platform/debugoutput.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tristrip_detail
{

namespace
{

// Groups hold about as many entries as a vertex has neighbours: insertion sort suits them.
void sort_small(uint32_t* begin, uint32_t* end)
{
    if (end - begin > 32)
    {
        std::sort(begin, end);
        return;
    }
    for (uint32_t* i = begin + (begin != end); i < end; ++i)
        for (uint32_t* j = i; j > begin && j[0] < j[-1]; --j)
            std::swap(j[0], j[-1]);
}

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
        sort_small(b.values.data() + b.start[k], b.values.data() + b.start[k + 1]);
    return b;
}

// Calls `on_run(first, last)` for every run of values that agree above their lowest `ignored_bits`
// within one group.
template <class OnRun> void for_each_run(const Buckets& b, unsigned ignored_bits, OnRun on_run)
{
    for (size_t k = 0; k + 1 < b.start.size(); ++k)
    {
        size_t i = b.start[k];
        const size_t end = b.start[k + 1];
        while (i < end)
        {
            size_t j = i + 1;
            while (j < end && b.values[j] >> ignored_bits == b.values[i] >> ignored_bits)
                ++j;
            on_run(&b.values[i], &b.values[j]);
            i = j;
        }
    }
}

// Returns whether some edge is used twice in the same direction, which every repeated
// triangle does; a consistently wound manifold mesh never does.
bool report_crowded_edges(const unsigned int* indices, size_t index_count, size_t vertex_count)
{
    // An edge is keyed by its lower vertex and identified within that group by the higher one,
    // shifted left to make room for a bit that says which way the edge runs.
    std::vector<uint32_t> low, high;
    low.reserve(index_count);
    high.reserve(index_count);
    for (size_t t = 0; t < index_count; t += 3)
        for (size_t e = 0; e < 3; ++e)
        {
            const uint32_t a = indices[t + e], b = indices[t + (e + 1) % 3];
            low.push_back(std::min(a, b));
            high.push_back(std::max(a, b) << 1 | (a > b));
        }
    bool same_direction_twice = false;
    for_each_run(bucket(low, high, vertex_count), 1,
                 [&](const uint32_t* first, const uint32_t* last)
                 {
                     for (const uint32_t* e = first + 2; e < last; ++e)
                         platform::output_debug_string(k_edge_warning);
                     for (const uint32_t* e = first + 1; e < last; ++e)
                         same_direction_twice |= e[0] == e[-1];
                 });
    return same_direction_twice;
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
    for_each_run(bucket(first, rest, vertex_count), 0,
                 [](const uint32_t* copy, const uint32_t* last)
                 {
                     for (++copy; copy < last; ++copy)
                         platform::output_debug_string(k_duplicate_warning);
                 });
}

} // namespace

void report_mesh_warnings(const unsigned int* indices, size_t index_count, size_t vertex_count)
{
    if (report_crowded_edges(indices, index_count, vertex_count))
        report_duplicates(indices, index_count, vertex_count);
}

} // namespace tristrip_detail
