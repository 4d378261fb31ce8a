#pragma once
// `quorv info SCENE --preview SHEET.png`: the source's contact sheet (host/tools/sourcepreview.h),
// with the --frames and --size of `quorv preview`.
#include "host/cli/options/settings.h"
#include "host/import/sceneloader.h"

// Throws CommandError(exit_usage) for a scene that kept no source (a JSON scene), before
// anything is printed.
void check_preview_source(const Settings& settings, const LoadedScene& loaded);

// Draws the sheet and writes it whole (see write_picture); a line on standard output says so,
// unless the report is JSON.
void write_source_preview(const Settings& settings, const LoadedScene& loaded);
