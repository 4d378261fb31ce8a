#pragma once
// A scene made only of rigid parts, meshes without any skin (a machine, a door, a prop on its
// own): presented as a skeleton of its moving parts. A mesh node moves when a clip animates
// it or a node above it; the moving mesh nodes and their ancestors become the joints (every
// mesh node and its ancestors where nothing moves), and each such mesh is bound wholly to its
// own node's bone. A still mesh under a joint then follows it as a prop (props.h). Several
// top-level trees are put under one root named after the file, so that they form one
// skeleton.
//
// The bind pose is the pose at the start of the file's first clip (the rest pose where it has
// none), whichever clip is exported, each bone's bind its node's world transform then (its
// scale at rest, as the host presents every clip): an animation file's keys are relative to
// the binds, and one mesh file serves every clip. The skins' binds are therefore given ones
// (description.h), not the rest pose.
#include "host/import/description/description.h"

#include <string>
#include <vector>

// True for a scene with meshes and no skin.
bool is_rigid_scene(const source::Description& description);

// Gives each moving mesh node a skin of its own over the joints; what was done goes into
// `notes`.
void bind_rigid_parts(source::Description& description, std::vector<std::string>& notes);
