#pragma once
// The generator's warnings about input it strips but does not expect.
#include <cstddef>

namespace tristrip_detail
{

// Text for each triangle beyond the second on one edge (edges are undirected).
inline constexpr const char* k_edge_warning =
    "BuildStripifyInfo: > 2 triangles on an edge... uncertain consequences\n";
// Text for each triangle that repeats an earlier one: same three indices, same winding.
inline constexpr const char* k_duplicate_warning = "GetNextIndex: Duplicate triangle sent\n";

// Sends the warnings for a list of `index_count` indices (three per triangle, none
// degenerate, every index below `vertex_count`) to the debugger output: all edge warnings
// first, then all duplicate warnings.
void report_mesh_warnings(const unsigned int* indices, size_t index_count, size_t vertex_count);

} // namespace tristrip_detail
