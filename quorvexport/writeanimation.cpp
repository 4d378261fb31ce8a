// The animation of one export mesh: its bone tree as one chunk 8 (animsampler.h).
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportmessage.h"

#include "basic/chunkstream.h"

int ExportMesh::write_animation(ChunkStream& stream, Interface* host)
{
    if (!root_bone)
        return 0;
    if (!host)
    {
        export_message("no host interface to sample the animation from");
        return 1;
    }
    stream.chunk_begin(8);
    const int status = write_bone_animation(stream, root_bone, host);
    stream.chunk_end();
    return status;
}
