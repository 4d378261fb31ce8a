#pragma once
// The small glTF scene the skeleton and motion tests export: two characters side by side, Hero
// (a skinned triangle on Hips > HeroHead, Hips being the first root's name) and a second of
// three joints, each with its own skinned triangle, in characters.gltf and characters.bin.
#include "support/tempdir.h"

#include <string>
#include <vector>

namespace cli_test
{

// The scene with both characters, their roots named `first` and `second`; with `second`
// empty, the first character alone. Returns the .gltf's path.
std::string write_characters(const quorv_test::TempDir& dir, const std::string& first,
                             const std::string& second);

// A motion file without a mesh: `nodes` (JSON, node 0 the scene's top), each node of `turned`
// turned a quarter about Y over the clip's second (one sampler for all), the rest at rest.
std::string motion_gltf(const std::string& nodes, const std::vector<int>& turned);

} // namespace cli_test
