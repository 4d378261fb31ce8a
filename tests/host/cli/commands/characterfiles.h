#pragma once
// The small glTF scene the skeleton and motion tests export: two characters side by side, Hero
// (a skinned triangle on Hips > HeroHead, Hips being the first root's name) and a second of
// three joints, each with its own skinned triangle, in characters.gltf and characters.bin.
#include "support/tempdir.h"

#include <string>

namespace cli_test
{

// The scene with both characters, their roots named `first` and `second`; with `second`
// empty, the first character alone. Returns the .gltf's path.
std::string write_characters(const quorv_test::TempDir& dir, const std::string& first,
                             const std::string& second);

} // namespace cli_test
