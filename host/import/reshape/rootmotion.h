#pragma once
// The motion above a skeleton's root, carried by the root itself, for --skeleton. A motion
// file often moves a node above the root bone (an FBX take moves "Hips", the parent of the
// "Pelvis" root), and the nodes above the root need not be the character's: their curves
// have nowhere to go. (Within one file they stay on their nodes, and the root is keyed
// wherever they move: ancestormotion.h.) So the root bone of the grafted clip takes its world
// motion from the motion file whole: its local curves are sampled from
//     inverse(character's rest world of the root's parent) * motion's world of the root
// at every key time of the root and of the nodes above it, and the character's nodes above
// the root keep their rest. The root's world is then the motion's, whatever each file holds
// above it.
#include "host/import/description/description.h"

// Replaces the curves of `character_root` in `grafted` (the character's clip made from
// `motion`'s clip number `clip`) with its sampled world motion. Both descriptions are in the
// same axes and local unit (motionframe.h); `world_ratio` takes the motion's world lengths to
// the character's (motion_world_ratio); `motion_root` is the root's match in `motion`.
void carry_root_motion(const source::Description& motion, int clip, int motion_root,
                       const source::Description& character, int character_root, float world_ratio,
                       source::Clip& grafted);
