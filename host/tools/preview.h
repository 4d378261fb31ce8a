#pragma once
// `quorv preview`: a contact sheet of the character as the engine rebuilds it from the files
// alone. The first picture is the bind pose; then `frames` pictures at times spread evenly
// from the first to the last key of the clip (engine times), left to right, top to bottom.
// One fixed camera for all: orthographic, Z up, seen from the front (-Y) turned 30 degrees
// and from 15 degrees above, framing the bind pose's bounding box. Triangles are flat
// Lambert-shaded with a depth buffer, both sides lit; bones are lines from each bone to its
// parent, drawn over the mesh, with a dot on each joint.
#include "host/tools/png.h"
#include "host/tools/toolresult.h"

#include <string>

struct PreviewOptions
{
    std::string mesh;
    std::string animation; // empty: the bind pose alone
    int frames = 8;
    int cell_width = 256;
    int cell_height = 256;
};

// Draws the sheet. On failure `result` says why (status 2: a file unreadable; 4: the files
// do not fit each other) and `sheet` is empty.
ToolResult draw_preview(const PreviewOptions& options, RgbImage& sheet);
