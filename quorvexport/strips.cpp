// Triangle strips: the triangle list is replaced by the one stitched strip the generator
// makes of it (16-entry vertex cache, stitching on), which write_mesh stores as chunk 9.
// face_groups keeps one value per triangle of the list it replaced; prepare renumbers the
// strip's indices one by one like a list's. The grouped index form is not built from a strip
// (write_mesh refuses it): the strip's indices taken three at a time are not the triangles the
// face groups describe.
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportmessage.h"
#include "tristrip/tristrip.h"

int ExportMesh::make_strips()
{
    SetCacheSize(16);
    SetStitchStrips(true);
    PrimitiveGroup* groups = nullptr;
    unsigned short group_count = 0;
    if (!GenerateStrips(indices.data(), unsigned(indices.count()), &groups, &group_count) || !groups ||
        group_count == 0)
    {
        ReleasePrimitiveGroups(groups);
        export_message("the strip generator made no strip of %d indices", indices.count());
        return 1;
    }
    const PrimitiveGroup& strip = groups[0];
    const int n = int(strip.numIndices);
    if (n < 0 || indices.reserve(n) != 0)
    {
        ReleasePrimitiveGroups(groups);
        export_message("not enough memory for a strip of %u indices", strip.numIndices);
        return 1;
    }
    indices.reset();
    for (int k = 0; k < n; ++k)
        indices.add(strip.indices[k]);
    ReleasePrimitiveGroups(groups);
    return 0;
}
