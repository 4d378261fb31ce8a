#pragma once
// The foundation's process objects in the start-up routine: the current log, the preferences
// object and the run-time reporter, in that order. The reporter comes last because loading it
// reads its dialog level through the preferences, and every report it makes goes to the log.
// The module's start-up calls this before `start_process_objects`.
void fill_foundation_slots();
