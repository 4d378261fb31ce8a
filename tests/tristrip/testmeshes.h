#pragma once
// Triangle lists for the strip tests, and the decoding that checks a strip against them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tristrip_test
{

using Triangle = std::array<uint16_t, 3>;
using IndexList = std::vector<uint16_t>;

// A grid of columns x rows quads, two triangles each, all wound the same way.
IndexList grid_mesh(int columns, int rows);

// A grid whose triangles come in shuffled order, some reversed, some sent twice, with
// random triangles over its vertices (edges with more than two triangles) and a few
// degenerate ones mixed in. Always the same list for the same seed.
IndexList random_mesh(uint32_t seed);

// The triangle rotated to start at its lowest index: equal for the same triangle in the same
// winding, different for the reversed one.
Triangle normalised(Triangle t);
bool degenerate(const Triangle& t);

// The list's triangles other than degenerate ones, normalised and sorted (a multiset).
std::vector<Triangle> triangles_of_list(const IndexList& list);

// The triangles a strip draws: alternating winding, degenerate ones dropped; normalised, unsorted.
std::vector<Triangle> triangles_of_strip(const uint16_t* strip, std::size_t count);

} // namespace tristrip_test
