#pragma once
// The nodes of a motion file matched to a character's, for --skeleton. Across two files a
// name is the only identity there is, so a node is matched by the names along its path from
// the skeleton's root: the character's skeleton root (skeletons.h) is looked up by name in
// the motion file, and from there each child by its name under the matched parent. Where the
// root's parents have the same names in both files the match climbs on, so that nodes beside
// the skeleton under them (an FBX file's footsteps helper beside its "Pelvis" root, under
// "Hips") are matched too. The motion of the nodes above the root is the root's to carry
// (rootmotion.h), matched or not.
//
// Names are compared as bonenames.h says (as they stand, without a namespace, without a
// shared prefix), and --bone-map's pairs (bonemap.h) come before any name. A character whose
// skeleton root is a top node with a made-up name (a COLLADA scene node without a name) has
// that node stand for the motion's scene: each skeleton below it is matched from its own root.
//
// A name that occurs twice under one parent, in either file, on the path of a bone or an
// animated node, makes the match ambiguous: that is an error naming it, not a guess.
#include "host/import/description/description.h"
#include "host/import/reshape/bonemap.h"
#include "host/import/reshape/bonenames.h"

#include <string>
#include <utility>
#include <vector>

struct BoneMatch
{
    // Per character node: the motion's node of the same name path, or -1.
    std::vector<int> motion_node;
    // Each skeleton's root bone in the character and its match in the motion.
    std::vector<std::pair<int, int>> roots;
    // Per character node: how it was matched (NameRule::none where it was not).
    std::vector<NameRule> rule;
    // Per character node: one of the bones its export writes (skeleton_bones).
    std::vector<bool> bone;
    // The character's bones (the nodes its export writes as bones) with no motion node, by
    // name, in the character's node order.
    std::vector<std::string> missing;
    size_t matched_bones = 0; // the character's bones with a motion node (or standing for its scene)
    // The bones of the character's skeletons that the motion reaches (one bone of it or more
    // matched): a skeleton the motion lacks altogether is another figure, not a poor match.
    size_t reached_bones = 0;
    // The motion's animated nodes (a curve in any clip) with no character node and not above
    // a matched root (whose motion the root carries, rootmotion.h), by name, in the motion's
    // node order. Their motion has nowhere to go.
    std::vector<std::string> extra;
};

// Throws SceneError naming the file: a character without a skinned mesh (no skeleton), a
// motion file without any of the skeletons' roots or with one of them twice, a name twice
// under one parent. A second skeleton whose root the motion lacks is missing bone for bone.
// `character_bones` are the nodes the character's export writes as bones (skeleton_bones,
// host/import/present/skeletons.h): which they are is the presentation's to say. Throws
// BoneMapError for a map entry that names no node of its file (bonemap.h).
BoneMatch match_bones(const source::Description& character, const std::vector<bool>& character_bones,
                      const source::Description& motion, const BoneMap* map = nullptr);
