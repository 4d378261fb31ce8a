#pragma once
// The module's process-wide objects: one ordered start-up (basic/processobjects.h) whose slots
// this module fills with the objects it owns, run when the host attaches the module and undone,
// in reverse order, when it detaches it.

// Fills the module's slots and builds every object in slot order (a second call does nothing),
// then makes the options and statistics dialogs the export's way to its options and its
// statistics.
void start_module_objects();
// Withdraws the dialogs and destroys the objects in reverse order; does nothing to objects
// that are not built.
void stop_module_objects();
