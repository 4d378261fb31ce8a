#pragma once
// What the Assimp reader takes from an FBX file's own records (fbxrecords.h), where Assimp
// 5.2 keeps nothing or something else: a take's start, the node template's inherit type, a
// node's geometric transform and rotation order, a skinned geometry's placement at bind and
// the nodes that share it.
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace fbx
{

struct ModelFacts
{
    int inherit = -1;       // the node's own InheritType; -1: the template's
    int rotation_order = 0; // 0 XYZ ... 5 ZYX, 6 spheric
    std::array<double, 3> geometric_translation{0, 0, 0};
    std::array<double, 3> geometric_rotation{0, 0, 0}; // degrees
    std::array<double, 3> geometric_scaling{1, 1, 1};
    // The world transform its skinned geometry had when it was bound (a cluster's
    // TransformLink times its Transform), column by column; only with has_bind.
    bool has_bind = false;
    std::array<double, 16> geometry_bind{};
    int instances = 1; // how many nodes show its geometry
    // The pivot and offset properties it sets to other than zero ("RotationPivot", ...), which
    // Assimp honours at rest but not in a clip's keys.
    std::vector<std::string> pivots;

    bool has_geometric() const;
};

// The deepest chain of nodes ("Model" objects joined child to parent by "OO" connections),
// read before Assimp builds its node tree (recursively: a file nested tens of thousands deep
// would end its process).
struct ModelDepth
{
    size_t depth = 0;    // levels, a node under the scene's root counting 1
    std::string deepest; // the name of a node at that depth
};

struct Facts
{
    int template_inherit = -1; // the FbxNode template's InheritType; -1: none given
    // By the node's name as Assimp gives it, in file order (a name may repeat).
    std::map<std::string, std::vector<ModelFacts>> models;
    // Seconds on the file's clock where each take begins (LocalStart), by the clip's name.
    std::map<std::string, double> take_start;
};

// The facts of the FBX file at path. Throws SceneError for a file that cannot be read or
// whose records are malformed.
Facts read_facts(const std::string& path);

// What the records say of the files an export makes of the file (host/import/outputfacts.h):
// the takes and the model tree with its skins, from the same records as the facts (no curve,
// vertex or material data is decoded).
struct Outline
{
    std::vector<std::string> takes; // the AnimationStacks' names, in file order
    struct Model
    {
        std::string name;   // as Assimp gives it
        int parent = -1;    // in this list; -1 under the scene's root
        bool mesh = false;  // a Model of class "Mesh"
        int geometries = 0; // the Geometry objects it shows
        bool shared = false; // one of them is shown by another model too (an instance)
        int skins = 0;      // the Skin deformers of those
        int materials = 0;  // the Materials connected to it
        std::vector<int> joints; // the models its skins' clusters link, in this list
    };
    std::vector<Model> models; // in file order
};

// Throws SceneError as read_facts does.
Outline read_outline(const std::string& path);

// The depth of the file's node tree, from its Model records and connections alone. Throws
// SceneError when the records cannot be read.
ModelDepth read_model_depth(const std::string& path);

} // namespace fbx
