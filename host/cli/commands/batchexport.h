#pragma once
// `quorv export A.glb B.fbx ... -d OUTDIR [-j N]`: many scenes in one run, as a build farm or
// a make rule over a folder of characters asks for.
//
// Each scene is exported by a quorv process of its own (this very program, with the batch's
// options, --quiet unless --verbose, and -o OUTDIR/STEM.vn3): the exporter's state (its dialogs' choices, the
// reporter's site flags, the pools) is process-wide and must start fresh for every file, and a
// scene that brings its exporter down takes only its own file with it. Up to N run side by
// side. What each says is collected and printed when it ends, so the lines of two scenes never
// interleave. SIGINT or SIGTERM stops the running exports with the same signal, waits for them
// and ends quorv by that signal.
#include "host/cli/options/settings.h"

// Checks the output folder (exit 5) and the module (exit 6) once, before any work; exports every
// scene; shows a line per finished scene when standard error is a terminal; prints a table of
// the scenes, their status and what each wrote (not with --quiet). Returns the largest status.
int run_batch_export(const Settings& settings);
