#pragma once
// The node tree of a scene description in the host's axes, as plain data before any host
// node exists, so that a skinned mesh node can be placed where the bone walk finds its whole
// skeleton.
//
// Scale: a node's transform may carry scale (an armature scaled by 100 or 0.01), but the
// host's nodes reach the exporter rigid. A node's rest rotation is the rotation of its
// source transform; its translation is the source's multiplied by the product of its
// ancestors' uniform scales, so that every node's world position is exactly where the
// source puts it. Non-uniform or mirroring scale cannot be baked so and is named in a
// warning.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"
#include "host/import/present/importaxes.h"
#include "hostsdk/quat.h"

#include <string>
#include <vector>

struct ImportedNode
{
    bool holder = false; // a node made for a skinned mesh (see add_mesh_holder)
    std::string name;
    int parent = -1;        // index of the parent entry; -1: a child of the host's root
    Matrix3 local;          // the source's local rest transform in host axes, scale included
    float scale = 1;        // the uniform scale of local
    float parent_scale = 1; // the product of the ancestors' uniform scales
    Matrix3 world;          // the source's world rest transform in host axes, scale included
};

struct RigidParts
{
    Point3 position;
    Quat rotation;
};

// A source local transform (host axes) as the host holds it: rotation and baked translation.
RigidParts rigid_local(const Matrix3& local, float parent_scale);
// The rotation and translation of an affine transform, scale removed.
Matrix3 rigid_matrix(const Matrix3& m);
Matrix3 parts_matrix(const RigidParts& parts);

class NodeTable
{
public:
    // One entry per node of the description, at the same index.
    NodeTable(const source::Description& description, const AxisConversion& axes);

    // Warnings and notes about the scale of the nodes that matter to an export (relevant);
    // the scale of a pinned node (a skinned mesh node, whose mesh is stored in world space)
    // is baked exactly whatever it is.
    void report_scales(const std::vector<bool>& relevant, const std::vector<bool>& pinned,
                       ImportReport& report) const;
    // A node of its own for the skinned mesh of entry `of` (same name), for a mesh node that
    // is also one of its skeleton's bones.
    int add_mesh_holder(int of);
    // The host's name of an entry (a mesh node called after its character, meshname.h).
    void rename(int entry, const std::string& name) { nodes_[size_t(entry)].name = name; }

    const std::vector<ImportedNode>& nodes() const { return nodes_; }
    // True when a is b or an ancestor of b (-1 stands for the host's root).
    bool holds(int a, int b) const;
    // The nearest entry holding both (-1: the host's root).
    int common_ancestor(int a, int b) const;

private:
    std::vector<ImportedNode> nodes_;
};

class Scene;
class SceneNode;

// The host's nodes of a table, made in the table's order.
struct HostNodes
{
    std::vector<SceneNode*> node;
    std::vector<int> parent;         // the host parent entry (may differ from the source's)
    std::vector<Matrix3> world;      // host world transform at rest
    std::vector<Matrix3> correction; // applied after a node's rigid local transform
    std::vector<bool> pinned;        // skinned mesh nodes: world identity at rest, unanimated
};

// parent[i] is the entry node i goes under (an ancestor of its source parent, or -1);
// pinned[i] holds node i at the world origin, since its skinned mesh is stored in world
// space. A node under a pinned node keeps its world transform through its correction.
HostNodes create_host_nodes(const NodeTable& table, const std::vector<int>& parent,
                            const std::vector<bool>& pinned, Scene& scene);
