#pragma once
// --skeleton: the motion of one file on the skeleton of another. Motion libraries come as
// files with a skeleton and clips but no mesh; the engine plays an animation file against the
// bone tree of a mesh file, bone for bone, so the animation must have that mesh file's tree.
//
// The graft happens on descriptions: the character's description (its nodes, meshes and
// skins, so its bone order and bind pose) with its clips replaced by the motion's, each curve
// put on the character's node of the same name path (bonematch.h), in the character's axes
// and unit (motionframe.h). The host then presents it as any scene, so the clips' ranges,
// baking, --clip and --range behave as for any export.
//
// A matched node the clip leaves alone still takes the motion file's rest transform where it
// differs from the character's (as a one-key curve), so each pose is the motion's own. A
// character bone without a match holds its bind pose against its parent (from the inverse
// bind matrices where one skin lists both; its rest otherwise).
#include "host/import/description/description.h"
#include "host/import/reshape/bonemap.h"

#include <string>
#include <vector>

struct GraftOptions
{
    bool strict_bones = false;         // refuse any bone or animated node without a match
    const BoneMap* bone_map = nullptr; // pairs that names do not find
    bool each_bone = false;            // a note per bone saying how it was matched
};

// Throws SceneError for a match that cannot be made (bonematch.h, motionframe.h) or that
// bonematchwords.h refuses, BoneMapError for a map that does not fit the files. `notes` gets
// how many bones were matched and what was converted; the grafted description's warnings say
// what was kept at bind or left out. `character_bones`: the nodes the character's export
// writes as bones (match_bones).
source::Description graft_motion(const source::Description& character,
                                 const std::vector<bool>& character_bones, const source::Description& motion,
                                 const GraftOptions& options, std::vector<std::string>& notes);
