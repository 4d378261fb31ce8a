#pragma once
// Two characters side by side, HipsA > HeadA and HipsB > HeadB (at x = 2), and Body: one node,
// one skin listing the joints of both, and a mesh of two triangles, the first weighted to
// HeadA, the second to HeadB (skin ranks 1 and 3). It is the shape Assimp gives a node whose
// meshes are bound to two skeletons, written as glTF.
#include <string>

namespace quorv_test
{

// The buffer's bytes (408).
std::string split_characters_bin();

// The document with its buffer at `uri` (a data URI of split_characters_bin() when ""). With
// `prop`, a node Prop under HipsA carries the mesh without a skin.
std::string split_characters_gltf(const std::string& uri, bool prop);

} // namespace quorv_test
