/*
 * Walks a description's floats and throws a SceneError at the first one that is not finite or too
 * large. Each check function covers one kind of content and hands its arrays to all_in_range as
 * plain floats; refuse then builds the message from the place where the number was found. The
 * description itself is not changed.
 */
#include "host/import/description/descriptionnumbers.h"

#include "host/import/description/sceneerror.h"

#include <cmath>
#include <string>

namespace
{

bool in_range(float f)
{
    return std::isfinite(f) && std::fabs(f) <= largest_scene_number;
}

bool all_in_range(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!in_range(values[i]))
            return false;
    return true;
}

template <class T> bool all_in_range(const std::vector<T>& values)
{
    // The vector is read as one run of floats, so an element must be a whole number of them: two
    // Vec3 give six. An empty vector passes without its pointer being read.
    static_assert(sizeof(T) % sizeof(float) == 0, "a vector of floats");
    return all_in_range(reinterpret_cast<const float*>(values.data()),
                        values.size() * (sizeof(T) / sizeof(float)));
}

void refuse(const source::Description& d, const std::string& what)
{
    throw SceneError(d.path + ": " + what + " holds a number that is not finite or past 1e9 in magnitude");
}

// An index outside the node list is printed as a number, so building an error message cannot
// itself read out of bounds.
std::string node_name(const source::Description& d, int node)
{
    return node >= 0 && size_t(node) < d.nodes.size() ? d.nodes[size_t(node)].name : std::to_string(node);
}

void check_nodes(const source::Description& d)
{
    // Passing the address of x with a count of 3 or 4 relies on the parts lying next to each other
    // in declaration order.
    for (const source::Node& n : d.nodes)
        if (!all_in_range(n.matrix.m, 16) || !all_in_range(&n.translation.x, 3) ||
            !all_in_range(&n.rotation.x, 4) || !all_in_range(&n.scale.x, 3))
            refuse(d, "node " + n.name + "'s transform");
}

void check_meshes(const source::Description& d)
{
    for (const source::Mesh& m : d.meshes)
        for (const source::Primitive& p : m.primitives)
            if (!all_in_range(p.positions) || !all_in_range(p.normals) || !all_in_range(p.uvs) ||
                !all_in_range(p.weights))
                refuse(d, "mesh " + m.name);
}

void check_skins(const source::Description& d)
{
    // Walks the matrices rather than the joints, as the lists may differ in length here; a matrix
    // without a joint is reported as joint -1.
    for (const source::Skin& s : d.skins)
        for (size_t j = 0; j < s.inverse_bind.size(); ++j)
            if (!all_in_range(s.inverse_bind[j].m, 16))
                refuse(d, "the bind matrix of joint " + node_name(d, j < s.joints.size() ? s.joints[j] : -1));
}

void check_clips(const source::Description& d)
{
    for (const source::Clip& c : d.clips)
    {
        // Finiteness needs its own test, because a NaN compares false against the limit and would
        // pass.
        if (!std::isfinite(c.start) || !std::isfinite(c.end) || std::fabs(c.end) > largest_scene_number)
            refuse(d, "clip '" + c.name + "'s length");
        for (const source::Curve& curve : c.curves)
            if (!all_in_range(curve.times) || !all_in_range(curve.values))
                refuse(d, "clip '" + c.name + "', node " + node_name(d, curve.node) + "'s keys");
    }
}

} // namespace

void check_description_numbers(const source::Description& description)
{
    check_nodes(description);
    check_meshes(description);
    check_skins(description);
    check_clips(description);
}
