#pragma once
// Meshes the host binds itself, every vertex wholly to one bone: props (props.h) and the
// parts of a scene without skins (rigidscene.h).
#include "host/import/description/description.h"

#include <cstdint>
#include <vector>

// `mesh` with every vertex of every primitive bound wholly to joint `bone` of its skin.
source::Mesh wholly_bound(source::Mesh mesh, uint16_t bone);

// `mesh` moved from its node's space into world space by the node's world transform: the
// positions, and the normals by the inverse transpose, renormalised (a zero normal stays zero).
source::Mesh placed_in_world(source::Mesh mesh, const source::Mat4& world);

// Every node's world transform at the start of clip `clip` (-1: the rest pose) as the host
// presents the clip: its rotations and translations, every scale at rest. The host's nodes are
// rigid and an animated scale is not exported, so binds holding one would keep it in every
// clip (a part that a clip scales up from nothing would be bound as a point).
std::vector<source::Mat4> bind_worlds(const source::Description& description, int clip);

// Makes `skin`'s binds given ones (description.h) taken at `world` (bind_worlds of clip
// `clip`): each inverse bind matrix the inverse of its joint's world transform.
void give_binds(source::Skin& skin, const std::vector<source::Mat4>& world, int clip);
