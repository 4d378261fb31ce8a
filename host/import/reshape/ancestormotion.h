#pragma once
// Key times a bone takes from the motion of the nodes above it that are not its mesh's bones.
//
// The exporter keys a bone at the times its own node holds keys, and a key holds the bone's
// transform relative to its parent bone, or its world transform where its node's parent is
// no bone (a skeleton's root). A clip that moves a node above the root (an FBX take moving
// "Hips" above the "Pelvis" root) but not the root itself would leave the root with keys at
// the range's ends only, and the engine would slide it in a straight line between them. So
// such a bone is keyed wherever a node between it and the next bone up is keyed: at the
// union of their times and its own (the 30 Hz grid when baking, the file's own times with
// --source-keys). Its own part of the pose is unchanged: the host evaluates the nodes above
// it as ever, so the keys carry their motion exactly.
//
// Bones belong to a mesh (its Physique's bind set), so each mesh's bones are walked with its
// own set: a node can be a bone of one mesh and sit above another's root (a glove skinned to
// the hand alone, below a body's arm).
#include "hostsdk/hosttypes.h"

#include <vector>

// `times[n]` are the planned key times of host entry n, increasing (empty: no keys);
// `parent[n]` its host parent entry (-1: the host's root); `mesh_bones` each skinned mesh's
// bone entries. Returns the times every entry is to be keyed at: its own, extended for the
// bones above which a non-bone node is keyed. Entries out of range are a caller mistake.
std::vector<std::vector<TimeValue>> carry_ancestor_motion(const std::vector<std::vector<TimeValue>>& times,
                                                          const std::vector<int>& parent,
                                                          const std::vector<std::vector<int>>& mesh_bones);
