#pragma once
// The names a node is matched by across two files (--skeleton). Tools name one rig's joints
// differently: a namespace before a colon ("mixamorig:Hips", "mixamorig1:Hips"), a character
// prefix every joint of the file shares ("Character1_Hips"), or a name the reader made up
// where the file gives none (Assimp's "$ColladaAutoName$_0" for a COLLADA node without id or
// sid). A node is looked for under its name as it stands first, then without its namespace,
// then without the file's shared prefix as well; a made-up name is never matched by name.
#include "host/import/description/description.h"

#include <string>
#include <vector>

// How a character node found its motion node, for the notes of `quorv info`.
enum class NameRule
{
    none,              // not matched
    same,              // the same name
    namespace_removed, // the same once the namespace before the last ':' is removed
    prefix_removed,    // the same once each file's shared '_' prefix is removed too
    bone_map,          // named in --bone-map
    scene,             // a top node with a made-up name: it stands for the motion's scene
};

// A name without everything up to and including its last ':'.
std::string without_namespace(const std::string& name);

// True for a name the COLLADA reader made up for a node that has none of its own.
bool is_made_up_name(const std::string& name);

struct MatchNames
{
    std::vector<std::string> bare; // per node: without its namespace
    std::vector<std::string> stem; // per node: bare, and without `prefix` where it starts so
    std::string prefix;            // the '_' prefix every joint shares (bare names), or ""
};

// The names of a description's nodes to match by. `joints` are the nodes whose shared prefix
// counts (a skin's joints; for a file without a skin, its animated nodes). Throws SceneError
// naming both nodes when two nodes of `relevant` with different names come out the same.
MatchNames match_names(const source::Description& description, const std::vector<bool>& joints,
                       const std::vector<bool>& relevant);
