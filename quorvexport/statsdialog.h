#pragma once
// The statistics dialog (template 103, "Export Stats"): vertex and face counts of the last
// extracted mesh (Before) and the totals over every mesh exported by this exporter (After).
#include <cstdint>

class QuorvExport;

// Runs the dialog modally, owned by host_window, with the exporter as its creation parameter.
void show_stats_dialog(QuorvExport* exporter);

// Initialisation: fills lines 1005 and 1006 with "Num Verts: " and "Num Faces: " and the two
// before_stats counts, 1009 and 1010 with the same labels and the after_stats counts, then
// centres the dialog on its parent. OK or Cancel ends it with 0. Every message gives 0.
std::intptr_t stats_dialog_proc(void* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
