#pragma once
// The names of the file pairs of a scene with several skeletons. The engine plays only the
// first bone tree of an animation file, so each skeleton gets a pair of its own:
// OUT_ROOT.vn3 and OUT_ROOT.vna beside OUT, ROOT being its root joint's name made file-safe.
// With one skeleton (or none) the output is OUT itself, as asked.
#include <string>
#include <vector>

// A root joint's name as a part of a file name: every byte outside [A-Za-z0-9._-] becomes
// "_" (so no separator, space or control byte reaches the name, and a UTF-8 name becomes
// ASCII), cut to 64 bytes; "skeleton" for an empty name.
std::string file_safe_root(const std::string& root);

// The output of each skeleton, in order: { output } for fewer than two; else output with
// "_ROOT" put before its extension. Names that agree apart from letter case are numbered in
// skeleton order ("Hips", "Hips_2", "Hips_3"), for they would be one file on a file system
// that ignores case. `output` ends in an extension (.vn3 or .vna).
std::vector<std::string> skeleton_outputs(const std::string& output, const std::vector<std::string>& roots);

// OUT with "_PART" put before its extension: ("x/a.vn3", "Walk") gives "x/a_Walk.vn3".
std::string output_with_part(const std::string& output, const std::string& part);

// The file name parts of clips, in clip order: each name made file-safe as a root's is,
// "clipN" for an empty name (N its index in the file), "_2", "_3"... added to a name that
// agrees with an earlier one apart from letter case.
std::vector<std::string> clip_file_parts(const std::vector<std::string>& names,
                                         const std::vector<int>& indices);
