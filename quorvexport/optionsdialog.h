#pragma once
// The options dialog (template 102, "Vornak Exporter"): file type and the export flags.
#include <cstdint>

class QuorvExport;

// Runs the dialog modally, owned by host_window, with the exporter as its creation parameter.
// 1 when the user confirmed it (the exporter and the process-wide flags then hold the
// choices); 0 when the user cancelled or closed it, and also when it could not be shown,
// in which case nothing was changed.
int show_options_dialog(QuorvExport* exporter);

// Initialisation: keeps the exporter in the window's user data, centres the dialog on its
// parent, ticks "Mesh". OK: sets file_type from the radio buttons (Mesh, Animation, Building,
// a later tick overriding an earlier one), display_stats and special_case from their boxes,
// make_tri_strips to false, and ends the dialog with 1. Cancel (also the frame's close box)
// ends it with 0. Commands give 1, other messages 0.
std::intptr_t options_dialog_proc(void* dialog, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam);
