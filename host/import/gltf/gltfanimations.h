#pragma once
// glTF animations into clips: one curve per channel that moves a node of the scene (its
// translation, rotation or scale), with STEP, LINEAR or CUBICSPLINE keys. Times must be finite
// and not decreasing; outputs may be of any component type (rotations are often normalized
// 16-bit integers) and must hold one value per key, three for a cubic spline. Morph weight
// channels are left out with a note.
#include "host/import/description/description.h"
#include "host/import/gltf/gltfaccessors.h"
#include "host/import/gltf/gltfnodes.h"

namespace gltf
{

std::vector<source::Clip> read_clips(const Source& source, Object root, GltfAccessors& accessors,
                                     const NodeMap& nodes, source::Description& description);

} // namespace gltf
