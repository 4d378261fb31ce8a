#include "tristrip/meshwarnings.h"
#include "tristrip/settings.h"
#include "tristrip/tristrip.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

namespace
{

using Indices = std::vector<unsigned int>;

// meshoptimizer's marker between strips when they are not stitched; no 16-bit index equals it.
constexpr unsigned int k_restart = ~0u;

// The most groups a caller can be told about (the group count is 16 bits wide).
constexpr size_t k_max_groups = USHRT_MAX;

// The triangle list widened for meshoptimizer, without the triangles that repeat an index:
// they draw nothing, and a strip has degenerate triangles of its own.
Indices drawable_triangles(const unsigned short* indices, unsigned int index_count, size_t& vertex_count)
{
    Indices list;
    list.reserve(index_count);
    vertex_count = 0;
    for (unsigned int t = 0; t + 2 < index_count; t += 3)
    {
        const unsigned int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a == b || b == c || a == c)
            continue;
        list.insert(list.end(), {a, b, c});
        vertex_count = std::max<size_t>(vertex_count, std::max({a, b, c}) + 1);
    }
    return list;
}

// Orders the triangles so that the strip's vertices reuse a FIFO cache of `cache_size`
// entries. Strips then run as far as the cache keeps their vertices, so they get shorter and
// the stitched strip longer; that is the trade the cache size asks for. A cache too small to
// model orders for the fewest strip indices instead. Both keep each triangle's corners as
// they are, so windings survive.
void order_for_cache(Indices& list, size_t vertex_count, unsigned int cache_size)
{
    Indices ordered(list.size());
    if (cache_size >= 3)
        meshopt_optimizeVertexCacheFifo(ordered.data(), list.data(), list.size(), vertex_count, cache_size);
    else
        meshopt_optimizeVertexCacheStrip(ordered.data(), list.data(), list.size(), vertex_count);
    list.swap(ordered);
}

// Appends `strip` to `out`, joined by degenerate triangles: the last index of `out` once or
// twice, then the first index of `strip`, so that `strip` starts at an even position and its
// triangles keep their winding.
void append_stitched(Indices& out, const unsigned int* strip, size_t count)
{
    if (count == 0)
        return;
    if (!out.empty())
    {
        const unsigned int last = out.back();
        const bool odd = out.size() % 2 == 1;
        out.push_back(last);
        if (odd)
            out.push_back(last);
        out.push_back(strip[0]);
    }
    out.insert(out.end(), strip, strip + count);
}

// One strip for the whole list: meshoptimizer joins its strips with degenerate triangles
// when given no restart index.
std::vector<Indices> stitched_strip(const Indices& list, size_t vertex_count)
{
    Indices strip(meshopt_stripifyBound(list.size()));
    strip.resize(meshopt_stripify(strip.data(), list.data(), list.size(), vertex_count, 0));
    std::vector<Indices> strips;
    strips.push_back(std::move(strip));
    return strips;
}

// One entry per strip, split at meshoptimizer's restart markers. Strips past the last group
// the caller can count are stitched onto that group, so no triangle is lost.
std::vector<Indices> separate_strips(const Indices& list, size_t vertex_count)
{
    Indices marked(meshopt_stripifyBound(list.size()));
    marked.resize(meshopt_stripify(marked.data(), list.data(), list.size(), vertex_count, k_restart));
    std::vector<Indices> strips;
    auto begin = marked.begin();
    while (begin != marked.end())
    {
        const auto end = std::find(begin, marked.end(), k_restart);
        if (end != begin)
        {
            if (strips.size() < k_max_groups)
                strips.emplace_back(begin, end);
            else
                append_stitched(strips.back(), &*begin, size_t(end - begin));
        }
        begin = end == marked.end() ? end : end + 1;
    }
    return strips;
}

bool make_groups(const std::vector<Indices>& strips, PrimitiveGroup** groups_out, unsigned short* count_out)
{
    for (const Indices& strip : strips)
        if (strip.size() > UINT_MAX)
            return false;
    // An empty list still gets its group: callers take the first group's strip unchecked.
    const size_t count = std::max<size_t>(strips.size(), 1);
    PrimitiveGroup* groups = new PrimitiveGroup[count];
    for (size_t g = 0; g < strips.size(); ++g)
    {
        const Indices& strip = strips[g];
        groups[g].type = PT_STRIP;
        if (strip.empty())
            continue;
        groups[g].indices = new (std::nothrow) unsigned short[strip.size()];
        if (!groups[g].indices)
        {
            ReleasePrimitiveGroups(groups);
            return false;
        }
        groups[g].numIndices = static_cast<unsigned int>(strip.size());
        std::copy(strip.begin(), strip.end(), groups[g].indices); // every index is below 65,536
    }
    *groups_out = groups;
    *count_out = static_cast<unsigned short>(count);
    return true;
}

} // namespace

bool GenerateStrips(const unsigned short* indices, unsigned int indexCount, PrimitiveGroup** primGroups,
                    unsigned short* numGroups)
{
    if (primGroups)
        *primGroups = nullptr;
    if (numGroups)
        *numGroups = 0;
    if (!primGroups || !numGroups || (!indices && indexCount != 0) || indexCount % 3 != 0)
        return false;

    // Running out of memory is a failed call, never an exception into the caller.
    try
    {
        size_t vertex_count = 0;
        Indices list = drawable_triangles(indices, indexCount, vertex_count);
        std::vector<Indices> strips;
        if (!list.empty())
        {
            tristrip_detail::report_mesh_warnings(list.data(), list.size(), vertex_count);
            order_for_cache(list, vertex_count, tristrip_detail::cache_size());
            strips = tristrip_detail::stitch_strips() ? stitched_strip(list, vertex_count)
                                                      : separate_strips(list, vertex_count);
        }
        return make_groups(strips, primGroups, numGroups);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
