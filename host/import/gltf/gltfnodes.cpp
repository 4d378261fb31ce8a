/*
 * Turns the JSON "nodes" array into the description's node list, and holds the matrix helpers that
 * go with it. The links are read for the whole file first, then shared children and cycles are
 * refused, and then the chosen scene is walked depth first to fix the emitted order. That sequence
 * matters, because the walk keeps no record of visited nodes and ends only on a real tree. The
 * resulting NodeMap translates between file and emitted indices, and each emitted node is filled
 * with its name, parent, transform, mesh and skin.
 */
#include "host/import/gltf/gltfnodes.h"

#include "host/import/description/countlimits.h"

#include <algorithm>
#include <cmath>

namespace gltf
{
namespace
{

// Serves both as the place named in error messages and as the name of an unnamed node, so changing
// the format changes exported names too. The outline builds the same text on its own.
std::string node_name(size_t index)
{
    return "nodes[" + std::to_string(index) + "]";
}

// The indices of an array member, each below count.
std::vector<size_t> index_array(const Source& source, Object object, std::string_view key, size_t count,
                                const char* list, const std::string& where)
{
    // An absent member gives an empty list; a member that is present but no array is refused.
    std::vector<size_t> result;
    const std::optional<Element> value = member(object, key);
    if (!value)
        return result;
    const std::string name = member_name(where, key);
    simdjson::dom::array array;
    if (value->get_array().get(array) != simdjson::SUCCESS)
        source.fail(name + ": must be an array of indices");
    for (Element entry : array)
    {
        // Reading as unsigned 64 bits refuses negative and fractional entries, and the range check
        // comes before the narrowing to size_t. With a count of 3, entries 0 to 2 pass and 3 is
        // refused.
        uint64_t index = 0;
        if (entry.get_uint64().get(index) != simdjson::SUCCESS)
            source.fail(name + ": must be an array of indices");
        if (index >= count)
            source.fail(name + ": " + std::to_string(index) + " names no entry of '" + list + "' (" +
                        std::to_string(count) + " entries)");
        result.push_back(size_t(index));
    }
    return result;
}

// The links in both directions, indexed by the file's node numbers. A parent of -1 marks a
// parentless node.
struct Tree
{
    std::vector<int64_t> parent;
    std::vector<std::vector<size_t>> children;
};

// Inverts the children lists into parent links. Since a child is claimed once at most, each node
// has one parent or none, which preorder relies on.
Tree read_tree(const Source& source, const std::vector<Object>& nodes)
{
    Tree tree;
    tree.parent.assign(nodes.size(), -1);
    tree.children.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        tree.children[i] = index_array(source, nodes[i], "children", nodes.size(), "nodes", node_name(i));
        for (size_t child : tree.children[i])
        {
            // Also catches a child listed twice by the same node, as the first mention has already
            // set its parent. A node that lists itself gets through here and is left to
            // refuse_cycles.
            if (tree.parent[child] >= 0)
                source.fail(node_name(child) + ": has more than one parent (" +
                            node_name(size_t(tree.parent[child])) + " and " + node_name(i) + ")");
            tree.parent[child] = int64_t(i);
        }
    }
    return tree;
}

// Parents first from the given roots, children in the file's order.
std::vector<size_t> preorder(const Tree& tree, const std::vector<size_t>& roots)
{
    std::vector<size_t> order;
    // Roots and children go onto the stack reversed so that they come off in file order. With
    // roots {0, 4} and node 0 having children {2, 1}, the stack starts as 4, 0 and the order comes
    // out as 0, 2, 1, 4.
    std::vector<size_t> stack(roots.rbegin(), roots.rend());
    while (!stack.empty())
    {
        const size_t node = stack.back();
        stack.pop_back();
        order.push_back(node);
        const std::vector<size_t>& children = tree.children[node];
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return order;
}

// Every node has at most one parent, so a node that no parentless node reaches lies on a cycle.
void refuse_cycles(const Source& source, const Tree& tree)
{
    // The walk starts from parentless nodes only, so it ends even when the file has a cycle:
    // entering a cycle from outside would need a node with two parents.
    std::vector<size_t> parentless;
    for (size_t i = 0; i < tree.parent.size(); ++i)
        if (tree.parent[i] < 0)
            parentless.push_back(i);
    const std::vector<size_t> reached = preorder(tree, parentless);
    // Comparing sizes is enough, since with single parents no node is reached twice.
    if (reached.size() == tree.parent.size())
        return;
    std::vector<bool> seen(tree.parent.size(), false);
    for (size_t node : reached)
        seen[node] = true;
    const size_t on_cycle = size_t(std::find(seen.begin(), seen.end(), false) - seen.begin());
    source.fail(node_name(on_cycle) + ": is its own ancestor (the node tree has a cycle)");
}

// Gives the starting nodes for preorder. An empty or absent scenes array makes every parentless
// node a root; otherwise the list comes from one scene, and an absent "scene" member means scene
// 0.
std::vector<size_t> scene_roots(const Source& source, Object root, const Tree& tree, source::Description& out)
{
    const std::vector<Object> scenes = object_array(source, root, "scenes", "");
    std::vector<size_t> roots;
    if (scenes.empty())
    {
        for (size_t i = 0; i < tree.parent.size(); ++i)
            if (tree.parent[i] < 0)
                roots.push_back(i);
        return roots;
    }
    const int64_t chosen = index_or_none(source, root, "scene", scenes.size(), "scenes", "");
    const size_t scene = chosen < 0 ? 0 : size_t(chosen);
    const std::string where = "scenes[" + std::to_string(scene) + "]";
    roots = index_array(source, scenes[scene], "nodes", tree.parent.size(), "nodes", where);
    std::vector<bool> seen(tree.parent.size(), false);
    for (size_t node : roots)
    {
        // A root must be parentless and listed once. Otherwise preorder could emit the same node
        // twice, and its entry in the emitted map would be overwritten by the later position.
        if (tree.parent[node] >= 0)
            source.fail(where + ".nodes: " + node_name(node) + " is a child of " +
                        node_name(size_t(tree.parent[node])) + ", not a root");
        if (seen[node])
            source.fail(where + ".nodes: lists " + node_name(node) + " twice");
        seen[node] = true;
    }
    if (scenes.size() > 1)
        add_note(out,
                 "only scene " + std::to_string(scene) + " of " + std::to_string(scenes.size()) + " read");
    return roots;
}

// Leaves the node with both forms of its transform, the matrix and the three parts, whichever of
// them the file gives. A matrix wins: it is kept as read, the parts are derived from it, and the
// separate members are not looked at.
void read_transform(const Source& source, Object object, const std::string& where, source::Node& node)
{
    if (numbers(source, object, "matrix", node.matrix.m, 16, where))
    {
        decompose(node.matrix, node.translation, node.rotation, node.scale);
        // The lengths are worked out in double and then narrowed, so finite elements can still
        // give an infinite scale. A column of (3e38, 3e38, 0) has length about 4.2e38, above the
        // largest float, about 3.4e38.
        if (!std::isfinite(node.scale.x) || !std::isfinite(node.scale.y) || !std::isfinite(node.scale.z))
            source.fail(where + ".matrix: its scale does not fit a 32-bit float");
        return;
    }
    // Three numbers are written from the address of x, so x, y and z must stay adjacent and in
    // that order; the same holds for x, y, z, w of the rotation.
    numbers(source, object, "translation", &node.translation.x, 3, where);
    numbers(source, object, "scale", &node.scale.x, 3, where);
    if (numbers(source, object, "rotation", &node.rotation.x, 4, where))
    {
        source::Quat& q = node.rotation;
        // Squared in double so that large float components do not overflow.
        const double length =
            std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        // Written as a negated comparison so that a NaN length is refused as well as a tiny one.
        if (!(length > 1e-12))
            source.fail(where + ".rotation: is not a rotation (zero length)");
        // compose expects a unit quaternion. For example (0, 0, 3, 4) has length 5 and becomes (0,
        // 0, 0.6, 0.8).
        q = {float(q.x / length), float(q.y / length), float(q.z / length), float(q.w / length)};
    }
    node.matrix = compose(node.translation, node.rotation, node.scale);
}

// Runs for each emitted node, so the notes are fixed texts that add_note can fold into one.
void note_ignored_parts(Object object, source::Description& out)
{
    if (member(object, "camera"))
        add_note(out, "cameras ignored");
    if (member(object, "weights"))
        add_note(out, "morph target weights ignored");
    // An "extensions" value that is not an object makes at_key return an error, so it gives no
    // note.
    if (const std::optional<Element> extensions = member(object, "extensions"))
        if (extensions->at_key("KHR_lights_punctual").error() == simdjson::SUCCESS)
            add_note(out, "lights ignored");
}

} // namespace

void add_note(source::Description& description, const std::string& note)
{
    // Compares whole texts, so a note with a number in it is merged only with an identical one.
    if (std::find(description.notes.begin(), description.notes.end(), note) == description.notes.end())
        description.notes.push_back(note);
}

NodeMap read_nodes(const Source& source, Object root, size_t mesh_count, size_t skin_count,
                   source::Description& out)
{
    const std::vector<Object> nodes = object_array(source, root, "nodes", "");
    // The count is checked before the tree is built and before positions are narrowed to int.
    if (const std::string fault = count_fault(nodes.size(), kMaxNodes, "nodes", "the scene"); !fault.empty())
        source.fail(fault);
    const Tree tree = read_tree(source, nodes);
    // Covers nodes outside the scene too, and must come before the scene's walk, which has no
    // guard of its own against cycles.
    refuse_cycles(source, tree);

    NodeMap map;
    map.file = preorder(tree, scene_roots(source, root, tree, out));
    // Nodes that the walk does not reach keep -1. If the scene holds node 2 with child 0, and node
    // 1 is outside, file is {2, 0} and emitted is {1, -1, 0}.
    map.emitted.assign(nodes.size(), -1);
    for (size_t i = 0; i < map.file.size(); ++i)
        map.emitted[map.file[i]] = int(i);
    if (map.file.size() < nodes.size())
        add_note(out, std::to_string(nodes.size() - map.file.size()) + " nodes outside the scene ignored");

    // Sized once before filling, so the reference to each node stays valid through its pass of the
    // loop.
    out.nodes.resize(map.file.size());
    for (size_t i = 0; i < map.file.size(); ++i)
    {
        const size_t file_index = map.file[i];
        const Object object = nodes[file_index];
        const std::string where = node_name(file_index);
        source::Node& node = out.nodes[i];
        node.name = std::string(string_or(source, object, "name", "", where));
        // An unnamed node is called by its place in the file, as other glTF tools call it, so
        // that the bones of the written files have names an engine can look up.
        if (node.name.empty())
        {
            node.name = where;
            node.named = false;
        }
        // A scene root has no parent, and any other emitted node was reached through its parent.
        // The parent therefore has an emitted index already, and a smaller one than the child's.
        node.parent = tree.parent[file_index] < 0 ? -1 : map.emitted[size_t(tree.parent[file_index])];
        read_transform(source, object, where, node);
        node.mesh = int(index_or_none(source, object, "mesh", mesh_count, "meshes", where));
        node.skin = int(index_or_none(source, object, "skin", skin_count, "skins", where));
        if (node.skin >= 0 && node.mesh < 0)
            source.fail(where + ": has a skin but no mesh");
        note_ignored_parts(object, out);
    }
    return map;
}

// Builds translation * rotation * scale in column-major order; the quaternion must have unit
// length. Elements 3, 7, 11 and 15 are not written and keep what a default Mat4 holds. A quarter
// turn about z, q = (0, 0, 0.7071, 0.7071), with scale (2, 1, 1) gives a first column of (0, 2,
// 0).
source::Mat4 compose(const source::Vec3& t, const source::Quat& q, const source::Vec3& s)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    source::Mat4 m;
    const float r[9] = {1 - 2 * (yy + zz), 2 * (xy + wz),     2 * (xz - wy),      // column 0
                        2 * (xy - wz),     1 - 2 * (xx + zz), 2 * (yz + wx),      // column 1
                        2 * (xz + wy),     2 * (yz - wx),     1 - 2 * (xx + yy)}; // column 2
    const float scale[3] = {s.x, s.y, s.z};
    // Scale multiplies whole columns, so it acts along the node's own axes before the rotation.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.m[column * 4 + row] = r[column * 3 + row] * scale[column];
    m.m[12] = t.x;
    m.m[13] = t.y;
    m.m[14] = t.z;
    return m;
}

// Takes the column lengths as scale and reads the rotation from the normalised columns.
void decompose(const source::Mat4& matrix, source::Vec3& translation, source::Quat& rotation,
               source::Vec3& scale)
{
    const float* m = matrix.m;
    translation = {m[12], m[13], m[14]};
    double column[3][3];
    double length[3];
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            column[c][r] = m[c * 4 + r];
        length[c] = std::sqrt(column[c][0] * column[c][0] + column[c][1] * column[c][1] +
                              column[c][2] * column[c][2]);
    }
    const double determinant = column[0][0] * (column[1][1] * column[2][2] - column[2][1] * column[1][2]) -
                               column[1][0] * (column[0][1] * column[2][2] - column[2][1] * column[0][2]) +
                               column[2][0] * (column[0][1] * column[1][2] - column[1][1] * column[0][2]);
    // A negative determinant means the matrix mirrors, which no rotation can express, so the sign
    // is put on x whichever axis was flipped. The diagonal (1, -2, 3) gives scale (-1, 2, 3) and a
    // half turn about z.
    if (determinant < 0)
        length[0] = -length[0];
    scale = {float(length[0]), float(length[1]), float(length[2])};
    rotation = {};
    // A column of zero length has no direction to divide out, so the rotation stays at its default
    // value.
    if (length[0] == 0 || length[1] == 0 || length[2] == 0)
        return;
    double r[3][3]; // r[column][row]
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[c][row] = column[c][row] / length[c];
    // Shepperd's method: the largest of w, x, y, z first, for accuracy.
    const double trace = r[0][0] + r[1][1] + r[2][2];
    double x, y, z, w;
    // In each branch s is four times the component that is divided out as s / 4, so the divisor
    // stays well away from zero. For the identity, the trace is 3, s is 4 and w is 1.
    if (trace > 0)
    {
        const double s = std::sqrt(trace + 1.0) * 2;
        w = s / 4, x = (r[1][2] - r[2][1]) / s, y = (r[2][0] - r[0][2]) / s, z = (r[0][1] - r[1][0]) / s;
    }
    else if (r[0][0] > r[1][1] && r[0][0] > r[2][2])
    {
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2;
        w = (r[1][2] - r[2][1]) / s, x = s / 4, y = (r[1][0] + r[0][1]) / s, z = (r[2][0] + r[0][2]) / s;
    }
    else if (r[1][1] > r[2][2])
    {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2;
        w = (r[2][0] - r[0][2]) / s, x = (r[1][0] + r[0][1]) / s, y = s / 4, z = (r[2][1] + r[1][2]) / s;
    }
    else
    {
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2;
        w = (r[0][1] - r[1][0]) / s, x = (r[2][0] + r[0][2]) / s, y = (r[2][1] + r[1][2]) / s, z = s / 4;
    }
    // Takes up rounding, and the error left when the columns are not quite at right angles.
    const double norm = std::sqrt(x * x + y * y + z * z + w * w);
    rotation = {float(x / norm), float(y / norm), float(z / norm), float(w / norm)};
}

} // namespace gltf
