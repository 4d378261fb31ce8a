#pragma once
// The source's own evaluation of a description (description.h): its curves at a time, its
// nodes' transforms, and its skinned vertices by the file's own linear blend skinning. This
// is what an export is measured against: the rigid-skinning report and the round-trip tests
// compare the engine's reading of the written files with it.
#include "host/import/description/description.h"

#include <cstddef>
#include <vector>

namespace source
{

// The curve's value at `time` (the file's clock): 3 floats, or 4 for a rotation (normalised).
// Before its first key a curve holds the first value, after its last the last one.
void evaluate(const Curve& curve, double time, float* out);

// Every node's local and world transform at one moment. A node of inherit type normal is
// its parent's world times its own parts; one of the others (description.h) composes, as
// ufbx and Maya do, from its parent's world without the parent's own scale, with
//     translation * (the scale its parent passes on), rotation, scale * (the scale it takes):
// componentwise, the parent's passed-on scale both times (and it passes on the product);
// ignoring its parent's scale, only what a componentwise ancestor above a chain of such nodes
// kept apart (and it passes on its own scale). local() is then world(parent)^-1 * world().
class Pose
{
public:
    // The rest pose (clip -1), or clip `clip` at `seconds` after its start (Clip::start).
    Pose(const Description& scene, int clip, double seconds);

    const Mat4& local(int node) const { return local_[size_t(node)]; }
    const Mat4& world(int node) const { return world_[size_t(node)]; }

    // Vertex `vertex` of a primitive of the mesh on `node`, placed by the node's skin: the sum
    // over its influences of weight * world(joint) * inverse_bind(joint) * position, weights
    // normalised. A vertex without weight (or an unskinned primitive) is placed by the node's
    // own world transform.
    Vec3 skinned_position(int node, const Primitive& primitive, size_t vertex) const;
    // The same vertex moved by one joint of the skin alone (index into Skin::joints).
    Vec3 rigid_position(int node, const Primitive& primitive, size_t vertex, int joint) const;

private:
    const Description& scene_;
    std::vector<Mat4> local_;
    std::vector<Mat4> world_;
};

} // namespace source
