#pragma once
// The parts of the Assimp reader (assimpreader.h): the node tree, the meshes and skins, the
// clips. Each fills its share of one description.
#include "host/import/assimp/importsource.h"
#include "host/import/description/description.h"
#include "host/import/fbx/fbxfacts.h"

#include <assimp/matrix4x4.h>

#include <string>
#include <unordered_map>
#include <vector>

struct aiNode;
struct aiScene;

namespace assimp_reader
{

// The description's nodes as Assimp holds them.
struct NodeIndex
{
    std::vector<const aiNode*> source;                         // per description node
    std::vector<aiMatrix4x4> world;                            // rest world transform, the file's axes
    std::vector<aiMatrix4x4> folded;                           // pivot helpers folded above the node
    std::vector<bool> has_folded;                              // folded is not the identity
    std::unordered_map<std::string, std::vector<int>> by_name; // in file order
    std::unordered_map<const aiNode*, int> by_node;
};

source::Mat4 to_mat4(const aiMatrix4x4& m);
// The names joined by ", ", for messages that list nodes.
std::string name_list(const std::vector<std::string>& names);
// Throws SceneError "PATH: WHAT holds a number that is not finite" unless all are finite.
void require_finite(const float* values, size_t count, const std::string& path, const std::string& what);
void require_finite(const aiMatrix4x4& m, const std::string& path, const std::string& what);

// The node tree under the scene's root (see assimpreader.h for what is left out).
NodeIndex read_nodes(const aiScene& scene, source::Description& out);

// Meshes and skins of every node.
void read_meshes(const aiScene& scene, const NodeIndex& nodes, source::Description& out);

// Every clip; glTF's interpolation and cubic tangents come from facts.
void read_clips(const aiScene& scene, const NodeIndex& nodes, const SourceFacts& facts,
                source::Description& out);

// What the FBX file's own records correct (assimpfacts.cpp), each after the part it
// corrects: the nodes (and their rest world transforms), the meshes, the clips and skins;
// and the warnings for what still cannot be honoured, once the clips are read.
void apply_node_facts(const fbx::Facts& facts, NodeIndex& nodes, source::Description& out);
void apply_mesh_facts(const fbx::Facts& facts, source::Description& out);
void apply_take_starts(const fbx::Facts& facts, source::Description& out);
void place_instances(const fbx::Facts& facts, source::Description& out);
void warn_unhonoured(const fbx::Facts& facts, source::Description& out);
// FBX skinned meshes whose node was moved after binding, or moves in a clip: Maya shows such a
// mesh following its node, every vertex at M(t) * G^-1 * (the skin's own placement), M the
// node's world then and G the geometry's world at bind. A node above the skeleton's root carries
// that motion (meshfollow.cpp), so that the skin's joints, and the files, follow it.
void follow_skinned_mesh_nodes(const fbx::Facts& facts, source::Description& out);
// The facts of a node by its name, where exactly one node has it (assimpfacts.cpp).
const fbx::ModelFacts* facts_of(const fbx::Facts& facts, const std::string& name);

// The node a channel of this name animates: of several, the first that is a joint of a skin
// (is_joint, by node), else the first; -1 when none has the name.
int channel_node(const NodeIndex& nodes, const std::vector<bool>& is_joint, const std::string& name);

} // namespace assimp_reader
