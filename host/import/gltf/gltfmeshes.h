#pragma once
// glTF meshes into triangle lists: triangles as they are, strips and fans turned into
// triangles, points and lines refused. Per vertex: POSITION, NORMAL, the texture coordinates
// the base-colour texture uses (after its KHR_texture_transform, with v flipped so the origin is
// at the bottom left), and the JOINTS_n / WEIGHTS_n sets merged into 4 * n influences. Joint
// indices are checked against each skin that uses the mesh by the skin reader, which knows them.
#include "host/import/description/description.h"
#include "host/import/gltf/gltfaccessors.h"

#include <vector>

namespace gltf
{

std::vector<source::Mesh> read_meshes(const Source& source, Object root, GltfAccessors& accessors,
                                      source::Description& description);

} // namespace gltf
