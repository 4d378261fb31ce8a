#pragma once
// `--depfile FILE`: what an export read, in the form Make and Ninja read dependencies in,
// so a build re-runs the export when the scene or any file it names changes:
//
//     OUT.vn3: scene.gltf scene.bin
//
// Paths are written as given (the scene) or as opened (the files it names), with the
// characters Make gives a meaning escaped: a space, a tab, '#' and ':' with a backslash
// (and the backslashes before them doubled), '%' in a target with a backslash, '$' as "$$".
// A line break, or a backslash ending a name, cannot be said to Make: such a name is refused.
#include <string>
#include <vector>

// Throws CommandError(exit_usage) when a name holds a line break or ends in a backslash.
void check_depfile_names(const std::vector<std::string>& targets, const std::vector<std::string>& inputs);

// The dependency line for `targets` and `inputs` (refused as check_depfile_names does).
std::string depfile_text(const std::vector<std::string>& targets, const std::vector<std::string>& inputs);

// Writes the file through the output's safe write (within a run's commit step: staged with
// the files it names); throws CommandError(exit_output_folder) naming it when it cannot.
void write_depfile(const std::string& path, const std::vector<std::string>& targets,
                   const std::vector<std::string>& inputs);
