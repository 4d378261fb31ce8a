#pragma once
// `--depfile FILE`: what an export read, in the form Make and Ninja read dependencies in,
// so a build re-runs the export when the scene or any file it names changes:
//
//     OUT.vn3: scene.gltf scene.bin
//
// Paths are written as given (the scene) or as opened (the files it names), with the
// characters Make gives a meaning escaped: a space as "\ ", '#' as "\#", '$' as "$$".
#include <string>
#include <vector>

// The dependency line for `targets` and `inputs`.
std::string depfile_text(const std::vector<std::string>& targets, const std::vector<std::string>& inputs);

// Writes the file; throws CommandError(exit_output_folder) naming it when it cannot.
void write_depfile(const std::string& path, const std::vector<std::string>& targets,
                   const std::vector<std::string>& inputs);
