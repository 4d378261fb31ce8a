#pragma once
// What a bone match (bonematch.h) tells the user, and when it stops the graft. By default a
// character bone the motion lacks holds its bind pose and motion the character lacks is left
// out, each named in one warning: ordinary files differ so (end nodes such as "*Nub", footstep
// helpers, extra animated nodes). Fewer than half of the reached skeletons' bones matched is
// no longer a difference of detail but most likely a motion made for another skeleton, and is
// refused. With strict_bones any difference is refused.
#include "host/import/reshape/bonematch.h"

#include <string>
#include <vector>

struct BoneMatchWords
{
    std::vector<std::string> notes;    // how many bones matched, and by which rules
    std::vector<std::string> warnings; // what was kept at bind or left out
};

// Throws SceneError naming the motion file for a match the rules above refuse. With each_bone
// the notes say, bone by bone, which rule matched it (quorv info).
BoneMatchWords judge_bone_match(const BoneMatch& match, const source::Description& character,
                                const source::Description& motion, bool strict_bones, bool each_bone);
