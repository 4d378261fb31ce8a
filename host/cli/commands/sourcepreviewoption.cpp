/*
 * Draws the contact sheet of a loaded scene's source and writes it as a PNG. The check has to pass
 * before the drawing, which follows the source pointer without testing it again. Drawing, encoding
 * and writing then run in that order, and the line on standard output comes only after the write
 * has succeeded.
 */
#include "host/cli/commands/sourcepreviewoption.h"

#include "host/cli/commands/toolcommands.h"
#include "host/cli/exitcodes.h"
#include "host/import/present/weldrecord.h"
#include "host/tools/png.h"
#include "host/tools/sourcepreview.h"

#include <cstdio>

void check_preview_source(const Settings& settings, const LoadedScene& loaded)
{
    if (!loaded.report.source || !loaded.report.source->description)
        throw CommandError(exit_usage, settings.scene +
                                           ": --preview draws the source's own skinning; a JSON scene has "
                                           "none (give a glTF, FBX or COLLADA scene, or preview its export)");
}

void write_source_preview(const Settings& settings, const LoadedScene& loaded)
{
    SourcePreviewOptions options;
    options.frames = settings.frames;
    options.cell_width = settings.cell_width;
    options.cell_height = settings.cell_height;
    parse_sheet_view(settings.sheet_view, options.view);
    const SourceRecord& record = *loaded.report.source;
    const RgbImage sheet = draw_source_preview(record, options);
    const std::vector<std::uint8_t> png = encode_png(sheet);
    // An empty result stands for a failed encoding; throwing here keeps it from replacing a
    // picture already at that path.
    if (png.empty())
        throw CommandError(exit_export, settings.preview + ": the picture could not be encoded");
    write_picture(settings.preview, png);
    if (settings.json)
        return;
    // A negative clip index means the bind pose alone; with a clip, 12 frames are told as 13
    // pictures.
    const bool clip = record.clip >= 0;
    std::printf("%s: %d x %d pixels, %d %s\n", settings.preview.c_str(), sheet.width, sheet.height,
                clip ? settings.frames + 1 : 1,
                clip ? "pictures (the bind pose, then the clip)" : "picture (the bind pose)");
}
