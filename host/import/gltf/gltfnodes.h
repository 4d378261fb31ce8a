#pragma once
// The node tree of a glTF document: the nodes of its scene (the `scene` named, else the first;
// with no scenes, every root), emitted parents first. The file may list a child before its
// parent, so nodes are reordered; the map back and forth lets skins, clips and meshes refer to
// the emitted indices. A node with two parents and a cycle are refused for the whole file, in
// the scene or not, since either makes "the node's parent" mean nothing.
#include "host/import/description/description.h"
#include "host/import/gltf/gltfjson.h"

#include <vector>

namespace gltf
{

struct NodeMap
{
    std::vector<int> emitted; // per file node: its index in Description::nodes, or -1 (not in the scene)
    std::vector<size_t> file; // per emitted node: its index in the file
};

// Fills description.nodes (mesh and skin as the file's indices, checked against the counts).
NodeMap read_nodes(const Source& source, Object root, size_t mesh_count, size_t skin_count,
                   source::Description& description);

// The rest transform's parts from a column-major matrix without shear (scale negative on x
// where the matrix mirrors).
void decompose(const source::Mat4& matrix, source::Vec3& translation, source::Quat& rotation,
               source::Vec3& scale);

source::Mat4 compose(const source::Vec3& translation, const source::Quat& rotation,
                     const source::Vec3& scale);

// Adds a note unless the description has it already.
void add_note(source::Description& description, const std::string& note);

} // namespace gltf
