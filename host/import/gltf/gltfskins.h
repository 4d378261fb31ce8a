#pragma once
// glTF skins: joints by node index (mapped to the emitted nodes), one inverse bind matrix per
// joint (identity where the file gives none), and the joint indices of every mesh a skinned
// node uses checked against that skin's joint count.
#include "host/import/description/description.h"
#include "host/import/gltf/gltfaccessors.h"
#include "host/import/gltf/gltfnodes.h"

namespace gltf
{

std::vector<source::Skin> read_skins(const Source& source, Object root, GltfAccessors& accessors,
                                     const NodeMap& nodes);

// Joints with weight name joints of the skin of every node that uses the mesh; influences of
// weight zero are set to joint 0 (they mean no influence). Throws SceneError naming the vertex
// otherwise.
void check_skinned_meshes(const Source& source, source::Description& description);

} // namespace gltf
