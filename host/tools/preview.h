#pragma once
// `quorv preview`: a contact sheet of the character as the engine rebuilds it from the files
// alone. The first picture is the bind pose; then `frames` pictures at times spread evenly
// from the first to the last key of any bone (engine times), left to right, top to bottom.
// The camera, shading and layout are the sheet's (sheet.h), shared with the source's sheet;
// the pictures are framed on the bind pose and the whole clip (framing_box), each labelled
// with its clip (the animation file's name without its folder and extension) and time.
#include "host/tools/png.h"
#include "host/tools/sheet.h"
#include "host/tools/toolresult.h"

#include <string>

struct PreviewOptions
{
    std::string mesh;
    std::string animation; // empty: the bind pose alone
    int frames = 8;
    int cell_width = 256;
    int cell_height = 256;
    SheetView view;
};

// The clip's name as the pictures and the viewer page give it: "walk" for "run/walk.vna".
std::string clip_name_of(const std::string& animation_path);

// Draws the sheet. On failure `result` says why (status 2: a file unreadable; 4: the files
// do not fit each other) and `sheet` is empty.
ToolResult draw_preview(const PreviewOptions& options, RgbImage& sheet);
