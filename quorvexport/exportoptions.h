#pragma once
// The one place where an export's options are answered, and where its statistics are shown.
//
// DoExport asks ask_export_options once per export, owned by the host's main window; the
// answer goes into the exporter and the process-wide flags exactly as the options dialog's OK
// would. The answering function is replaceable: the options dialog installs itself here, and
// tests install a scripted user. Until a dialog is installed, the default answers as a user
// who confirms the dialog untouched: Mesh, no statistics, no Special Case.
#include "hostsdk/hosttypes.h"

#include <cstdint>

class QuorvExport;

// What the options dialog sets when confirmed.
struct ExportChoices
{
    int32_t file_type = 2; // 1 Animation, 2 Mesh, 4 Building
    int display_stats = 0;
    int special_case = 0;
};

// Sets file_type, display_stats and special_case from the choices, and clears
// make_tri_strips (the dialog never offers strips).
void apply_export_choices(QuorvExport& exporter, const ExportChoices& choices);

// 1 when the user confirmed (the choices are applied), 0 when cancelled (nothing changed).
using ExportOptionsFunction = int (*)(QuorvExport& exporter, HWND owner);
// Shows the statistics of a Mesh export.
using ExportStatsFunction = void (*)(QuorvExport& exporter, HWND owner);

// Install a function and return the previous one; null restores the default.
ExportOptionsFunction set_export_options_function(ExportOptionsFunction function);
ExportStatsFunction set_export_stats_function(ExportStatsFunction function);

int ask_export_options(QuorvExport& exporter, HWND owner);
void show_export_stats(QuorvExport& exporter, HWND owner);
