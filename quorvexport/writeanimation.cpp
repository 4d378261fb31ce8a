// The animation sampler's entry point. Until the sampler lands, an animation export fails with
// a reason instead of writing a file without keys.
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportmessage.h"

int ExportMesh::write_animation(ChunkStream& stream, Interface* host)
{
    (void)stream;
    (void)host;
    export_message("animation export is not available in this build");
    return 1;
}
