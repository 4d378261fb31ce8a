#include "quorvexport/modulestartup.h"

#include "basic/processobjects.h"
#include "quorvexport/classdesc.h"
#include "quorvexport/statlabels.h"

void start_module_objects()
{
    // Slots are filled here, every time, rather than by static registrars, so which objects
    // exist never depends on which object files the linker kept or on their order.
    set_process_slot(ProcessSlot::export_strings, make_stat_labels, destroy_stat_labels);
    set_process_slot(ProcessSlot::class_descriptor, make_class_descriptor, destroy_class_descriptor);
    start_process_objects();
}

void stop_module_objects()
{
    stop_process_objects();
}
