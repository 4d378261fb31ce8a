#pragma once
// Triangle-strip generator: turns a triangle list of 16-bit indices into triangle strips.
//
// The interface is the classic strip generator's: two process-wide settings, one call that
// generates primitive groups, and groups that the caller releases. Underneath, meshoptimizer
// orders the triangles for the vertex cache and builds the strips.
//
// Strip convention: triangle k of a strip is (s[k], s[k+1], s[k+2]) for even k and
// (s[k+1], s[k], s[k+2]) for odd k, so every triangle keeps the winding it had in the list.
// A triangle with a repeated index is degenerate and draws nothing; stitching uses such
// triangles to join separate strips into one.

// What a group's indices describe.
enum PrimType
{
    PT_LIST,  // three indices per triangle
    PT_STRIP, // one triangle strip
    PT_FAN    // one triangle fan (never produced here; kept for the interface's shape)
};

// One primitive group: a primitive type and its own index array of numIndices entries.
// The group owns its indices; it is released with the array it belongs to
// (ReleasePrimitiveGroups) and cannot be copied, since a copy would release them twice.
struct PrimitiveGroup
{
    PrimType type = PT_STRIP;
    unsigned int numIndices = 0;
    unsigned short* indices = nullptr;

    PrimitiveGroup() = default;
    ~PrimitiveGroup();
    PrimitiveGroup(const PrimitiveGroup&) = delete;
    PrimitiveGroup& operator=(const PrimitiveGroup&) = delete;
};

// Process-wide vertex-cache size that GenerateStrips orders the triangles for (default 16,
// the post-transform cache of the hardware the strips were first made for). A size below 3
// models no cache at all and orders the triangles for the fewest strip indices instead.
void SetCacheSize(unsigned int cacheSize);

// Process-wide stitch setting (default on). On: all strips of a mesh are joined into one strip
// by degenerate triangles, so GenerateStrips returns exactly one group. Off: one group per strip.
void SetStitchStrips(bool stitchStrips);

// Builds strips from `indexCount` indices, three per triangle. On success returns true and
// stores in *primGroups an array of *numGroups groups (at least one, all PT_STRIP; with
// stitching on exactly one, holding the whole mesh). The strips draw every triangle of the
// list with its winding, duplicates included; triangles with a repeated index are left out.
// An empty list gives one group with no indices.
//
// Non-manifold input (an edge shared by more than two triangles) and a triangle sent again
// (the same three indices in the same winding) are strippable but reported on the debugger
// output, once per extra triangle, with the generator's usual warnings.
//
// Returns false, with *primGroups null and *numGroups 0, when an output pointer is null,
// `indices` is null while `indexCount` is not 0, or `indexCount` is not a multiple of 3.
bool GenerateStrips(const unsigned short* indices, unsigned int indexCount, PrimitiveGroup** primGroups,
                    unsigned short* numGroups);

// Releases a group array returned by GenerateStrips, and with it each group's indices.
// A null array is ignored.
void ReleasePrimitiveGroups(PrimitiveGroup* primGroups);
