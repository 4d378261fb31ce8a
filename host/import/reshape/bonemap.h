#pragma once
// --bone-map FILE: the pairs a name match cannot find, from the user. The file is one JSON
// object, each member a motion node's name and its value the character node's name:
//
//   {"mixamorig:LeftToe_End": "LeftToeNub", "Bip01 Footsteps": "Footsteps"}
//
// A pair places the motion node on the character node wherever either stands in its tree;
// the nodes below a pair are then matched by name under it as anywhere else.
#include "host/import/description/description.h"
#include "host/import/description/sceneerror.h"

#include <string>
#include <utility>
#include <vector>

// A map that cannot be used: a usage error (the command line named it), not a scene fault.
class BoneMapError : public SceneError
{
public:
    using SceneError::SceneError;
};

struct BoneMap
{
    std::string path;
    std::vector<std::pair<std::string, std::string>> entries; // motion name -> character name
};

// Throws BoneMapError naming the file: unreadable, not JSON, not an object, a motion name
// given twice, a value that is not a string, two motion names for one character node.
BoneMap read_bone_map(const std::string& path);

// Per entry, (character node, motion node). Throws BoneMapError naming the file and the entry
// for a name in neither file, in the other file only, or naming several nodes of its file.
std::vector<std::pair<int, int>> resolve_bone_map(const BoneMap& map, const source::Description& character,
                                                  const source::Description& motion);
