#pragma once
// The process-wide objects of the module are built by one routine, in one fixed order,
// when the module loads, and destroyed in the reverse order when it unloads. Each owner
// fills its slot with a start and a stop function; an empty slot is skipped. The order is
// that of the slots below. The log and the preferences object come before the reporter,
// because the reporter reads its dialog level through the preferences and writes to the log.
enum class ProcessSlot : int
{
    profiler,         // always first: every allocation after it may be accounted
    export_meshes,    // the export driver's mesh list
    export_strings,   // the biped names and the statistics labels
    class_descriptor, // the exporter's class descriptor
    anim_manager,     // the engine's animation manager
    log,              // the current log
    prefs,            // the preferences object
    reporter,         // the run-time reporter, which reads its level at start
    count
};

using ProcessObjectFn = void (*)();

// Fills a slot. Either function may be null.
void set_process_slot(ProcessSlot slot, ProcessObjectFn start, ProcessObjectFn stop);

// Runs every filled slot's start in slot order; a second call before a stop does nothing.
void start_process_objects();

// Runs every filled slot's stop in reverse slot order; does nothing when not started.
void stop_process_objects();

bool process_objects_started();
