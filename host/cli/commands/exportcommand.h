#pragma once
// The scene of one `quorv export` read once and exported once per skeleton (skeletons.h) and
// clip (clipselect.h): one file pair for a scene with one skeleton, named as asked; with
// several, a pair per skeleton named by skeletonoutputs.h, and a note listing them. Each clip
// that is named per clip gets OUT_CLIP.vna (OUT_ROOT_CLIP.vna with several skeletons); a mesh
// file is written once per skeleton whatever the clips. --type both writes the mesh file, then
// the animation files, each export a presentation of the one read.
#include "host/cli/module/pluginloader.h"
#include "host/cli/options/settings.h"

#include <string>
#include <vector>

// Reads settings.scene; with --list-outputs prints the files the run would write and returns.
// Otherwise loads the module (after the read: the FBX and COLLADA reader
// forks a child, which must not carry the module), exports every skeleton's file and prints a "wrote"
// line per file (not with --quiet). Warnings are printed once, however many exports say
// them. With one export a failure throws CommandError; with several, each failure is printed
// and the rest are still exported. Returns the largest status.
int export_every_skeleton(const Settings& settings);

// `quorv export`: checks what can be checked before reading, then export_every_skeleton.
int run_export_command(const Settings& settings);

// A batch (batchexport.h) learns the files its exports wrote through this environment
// variable: a file descriptor number the export writes each written file's name to, each
// ended by a zero byte (a file name may hold a newline, never a zero). Unset: nothing is
// recorded.
inline constexpr const char* kWrittenFilesVariable = "QUORV_WRITTEN_FD";
