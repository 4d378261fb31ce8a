#pragma once
// The module's process-wide objects: one ordered start-up (basic/processobjects.h) whose slots
// this module fills with the objects it owns, run when the host attaches the module and undone,
// in reverse order, when it detaches it.

// Fills the module's slots and builds every object in slot order; a second call does nothing.
void start_module_objects();
// Destroys them in reverse order; does nothing when they are not built.
void stop_module_objects();
