#pragma once
// Meshes the host binds itself, every vertex wholly to one bone: props (props.h) and the
// parts of a scene without skins (rigidscene.h).
#include "host/import/description.h"
#include "host/import/sourcepose.h"

#include <cstdint>

// `mesh` with every vertex of every primitive bound wholly to joint `bone` of its skin.
source::Mesh wholly_bound(source::Mesh mesh, uint16_t bone);

// `mesh` moved from its node's space into world space by the node's world transform: the
// positions, and the normals by the inverse transpose, renormalised (a zero normal stays zero).
source::Mesh placed_in_world(source::Mesh mesh, const source::Mat4& world);

// Makes `skin`'s binds given ones (description.h) taken at `pose`, the start of clip `clip`
// (-1: the rest pose): each inverse bind matrix the inverse of its joint's world transform.
void give_binds(source::Skin& skin, const source::Pose& pose, int clip);
