#include "basic/foundationslots.h"

#include "basic/log.h"
#include "basic/prefs.h"
#include "basic/processobjects.h"
#include "basic/runtimereporter.h"

void fill_foundation_slots()
{
    set_process_slot(ProcessSlot::log, create_current_log, destroy_current_log);
    set_process_slot(ProcessSlot::prefs, create_prefs_object, destroy_prefs_object);
    set_process_slot(ProcessSlot::reporter, load_run_time_reporter, unload_run_time_reporter);
}
