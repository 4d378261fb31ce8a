#pragma once
// One node above a scene's top-level trees, named after the file (`machine.gltf` gives
// `machine`): what a skeleton whose joints lie in trees without a common node needs to be one
// bone tree. A file's animation plays its first bone tree only, and a mesh file's vertices
// must each belong to a bone of their mesh's tree: joints that are separate scene roots
// (glTF allows it) would otherwise leave the second tree's vertices owned by no bone.
#include "host/import/description/description.h"

#include <string>
#include <vector>

// Puts every top-level node under a new node 0 named after the file (its stem, or `Scene`),
// at the origin; every node, curve and skin index moves up by one. Returns the root's name.
std::string add_scene_root(source::Description& description);

// True when some skinned mesh needs the scene root: its weighted joints, or the joints of its
// skin where its weights lie within one tree, have no common node. Meshes whose primitives
// are weighted within separate trees each are presented a skeleton per tree (importskin.h)
// and need none.
bool needs_scene_root(const source::Description& description);

// Adds the scene root where a skin needs it, saying so in `notes`.
void join_skin_trees(source::Description& description, std::vector<std::string>& notes);
