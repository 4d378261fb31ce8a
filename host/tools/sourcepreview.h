#pragma once
// `quorv info SCENE --preview SHEET.png`: the contact sheet of `quorv preview` (sheet.h), drawn
// from the source scene instead of the written files: the bind pose as the host presents the
// mesh at rest, then `frames` pictures spread evenly over the chosen clip, the vertices placed
// by the source's own linear blend skinning, in the host's axes. Laid beside the preview of
// the export, the two show what the rigid binding changes. Framed and labelled as that sheet
// is: on the bind pose and the whole clip, each picture with its clip and time.
#include "host/import/present/weldrecord.h"
#include "host/tools/png.h"
#include "host/tools/sheet.h"

struct SourcePreviewOptions
{
    int frames = 8; // pictures over the clip, besides the bind pose (none without a clip)
    int cell_width = 256;
    int cell_height = 256;
    SheetView view;
};

// The sheet of the recorded source (the record's description and skinned meshes).
RgbImage draw_source_preview(const SourceRecord& record, const SourcePreviewOptions& options);
