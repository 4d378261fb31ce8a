#pragma once
// What an import keeps of its source when asked (ImportOptions::record_source): the
// description itself and, for every skinned mesh the host holds, where each source vertex
// went. The rigid-skinning report and the source preview read it: they evaluate the source's
// own skinning and find each source vertex's counterpart in the written mesh file.
#include "host/import/description/description.h"
#include "host/import/description/simplifytarget.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One host skinned mesh: the source primitives welded into it and its vertices' bindings.
struct SkinWeld
{
    int node = -1;                  // the description's node carrying the mesh
    std::vector<size_t> primitives; // the mesh's primitives welded, in weld order
    // Per welded primitive (parallel to `primitives`): source vertex -> host mesh vertex, or
    // kSimplifiedAway.
    std::vector<std::vector<unsigned>> vertex_of;
    // Per host mesh vertex: the name of its bone and its offset in that bone's space, as the
    // exporter writes it under the bone.
    std::vector<std::string> bone;
    std::vector<std::array<float, 3>> offset;
    // A further mesh node merged into the previous weld's host mesh (skinmerge.h): the same
    // host mesh, so the same bone and offset lists.
    bool merged = false;
    // The host mesh's simplification (--max-vertices, --simplify), when one was asked for.
    std::optional<SimplifiedMesh> simplified;
};

// The host vertex of a source vertex whose host vertex the simplifier removed.
constexpr unsigned kSimplifiedAway = ~0u;

struct SourceRecord
{
    std::shared_ptr<const source::Description> description;
    bool turned = false; // the source was turned from Y up to Z up: (x, y, z) -> (x, -z, y)
    int clip = -1;       // the clip the scene holds
    std::vector<SkinWeld> skins;
};
