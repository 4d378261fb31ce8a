#include "quorvexport/modulestartup.h"

#include "basic/foundationslots.h"
#include "basic/processobjects.h"
#include "quorvexport/classdesc.h"
#include "quorvexport/exportoptions.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/optionsdialog.h"
#include "quorvexport/statsdialog.h"
#include "vornak/animmgr.h"
#include "vornak/profile.h"

namespace
{

// The export asks its options and shows its statistics through these: in the module the
// user's only way to the options is the options dialog. Both dialogs are owned by
// host_window, which the export has just set to the owner it passes.
int answer_with_options_dialog(QuorvExport& exporter, HWND)
{
    return show_options_dialog(&exporter);
}

void show_with_stats_dialog(QuorvExport& exporter, HWND)
{
    show_stats_dialog(&exporter);
}

} // namespace

void start_module_objects()
{
    // Slots are filled here, every time, rather than by static registrars, so which objects
    // exist never depends on which object files the linker kept or on their order. The fillers
    // may come in any order: the slots give the order of construction (profiler first; the log
    // and the preferences before the reporter).
    install_profiler_slot();
    register_export_state(); // the export mesh list and the export strings
    set_process_slot(ProcessSlot::class_descriptor, make_class_descriptor, destroy_class_descriptor);
    fill_anim_manager_slot();
    fill_foundation_slots(); // the log, the preferences and the reporter
    start_process_objects();

    set_export_options_function(answer_with_options_dialog);
    set_export_stats_function(show_with_stats_dialog);
}

void stop_module_objects()
{
    set_export_options_function(nullptr);
    set_export_stats_function(nullptr);
    stop_process_objects();
}
