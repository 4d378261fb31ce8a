/*
 * Loads two files, and on request a third that names bones, then walks the two structures in
 * parallel and reports where they differ. diff_meshes and diff_animations do the walking and hand
 * pairs of values to one Differences object, which applies the tolerance, counts and keeps the
 * first differences as text and JSON. Where bone, tree or key counts differ, the part common to
 * both is still compared; vertices and triangles are compared only when their counts match.
 * run_diff turns the total into the status and the report.
 */
#include "host/tools/diff.h"

#include "host/tools/reportformat.h"
#include "host/tools/writtenfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{

using json = nlohmann::ordered_json;

// Collects differences in the order they are found. total_ counts them all, while lines_ and
// records_ grow together and stop at listed_ entries, so a line and its record share an index.
class Differences
{
public:
    Differences(double tolerance, int listed) : tolerance_(tolerance), listed_(listed) {}

    void add(const std::string& place, const json& a, const json& b, const std::string& a_text,
             const std::string& b_text)
    {
        // Counts before it tests the limit: with listed_ at 20, the 21st call sees 20, raises
        // total_ to 21 and stores nothing.
        if (total_++ >= listed_)
            return;
        lines_.push_back(place + ": " + a_text + " vs " + b_text);
        records_.push_back({{"place", place}, {"a", a}, {"b", b}});
    }
    void count(const std::string& place, long long a, long long b)
    {
        if (a != b)
            add(place, a, b, std::to_string(a), std::to_string(b));
    }
    void text(const std::string& place, const std::string& a, const std::string& b)
    {
        if (a != b)
            add(place, a, b, "\"" + a + "\"", "\"" + b + "\"");
    }
    // Equal bits pass first, because two equal infinities or identical NaNs have a NaN difference,
    // which no tolerance accepts. The second test makes 0.0 and -0.0 equal even at tolerance 0. A
    // NaN against a number is always a difference.
    bool same(float a, float b) const
    {
        std::uint32_t bits_a, bits_b;
        std::memcpy(&bits_a, &a, 4);
        std::memcpy(&bits_b, &b, 4);
        return bits_a == bits_b || std::fabs(double(a) - double(b)) <= tolerance_;
    }
    // Each component as a field of its own: "position.x".
    void floats(const std::string& place, const char* field, const float* a, const float* b, int n)
    {
        // These tables bound n: at most 4 components, and at most 2 when the field is "uv".
        static const char* axes[] = {".x", ".y", ".z", ".w"};
        static const char* uv[] = {".u", ".v"};
        for (int i = 0; i < n; ++i)
            if (!same(a[i], b[i]))
                add(place + ", " + field + (std::strcmp(field, "uv") == 0 ? uv[i] : axes[i]),
                    json_number(a[i]), json_number(b[i]), number_text(a[i]), number_text(b[i]));
    }
    void single(const std::string& place, const char* field, float a, float b)
    {
        if (!same(a, b))
            add(place + ", " + field, json_number(a), json_number(b), number_text(a), number_text(b));
    }
    // Follows both signs over all four components and records a difference only when neither holds
    // throughout. (0, 0, 0, 1) against (0, 0, 0, -1) fails plus at the last component but passes
    // minus, so nothing is recorded. A quaternion with only some components negated fails both.
    // The whole rotation counts as one difference, not four.
    void rotation(const std::string& place, const float* a, const float* b)
    {
        bool plus = true, minus = true;
        for (int i = 0; i < 4; ++i)
        {
            plus = plus && same(a[i], b[i]);
            minus = minus && same(a[i], -b[i]);
        }
        if (!plus && !minus)
            add(place + ", rotation", json_floats(a, 4), json_floats(b, 4), vector_text(a, 4),
                vector_text(b, 4));
    }

    int total() const { return total_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const json& records() const { return records_; }

private:
    double tolerance_;
    int listed_;
    int total_ = 0;
    std::vector<std::string> lines_;
    json records_ = json::array();
};

// The length comes from the bone, so the name is not read up to a terminating zero.
std::string name_of(const MeshFile& file, const MeshFileBone& bone)
{
    return std::string(file.bone_name(bone), size_t(bone.name_length));
}

// Pairs bones by their order within mesh m, which must exist in both files. A bone inserted early
// in one file therefore shifts the later pairs and can show up as a run of differing names and
// parents.
void diff_bones(const MeshFile& a, const MeshFile& b, int m, Differences& out)
{
    const MeshFileMesh &ma = a.mesh(m), &mb = b.mesh(m);
    const std::string mesh = "mesh " + std::to_string(m);
    out.count(mesh + ", bones", ma.bone_count, mb.bone_count);
    for (int i = 0; i < std::min(ma.bone_count, mb.bone_count); ++i)
    {
        const MeshFileBone &ba = a.bone(ma.first_bone + i), &bb = b.bone(mb.first_bone + i);
        // The place carries the name from file a, even where b calls the bone something else; that
        // shows in the name difference itself.
        const std::string place = mesh + ", bone " + std::to_string(i) + " \"" + name_of(a, ba) + "\"";
        out.text(place + ", name", name_of(a, ba), name_of(b, bb));
        // Parents are made relative to the mesh's first bone, since the same mesh may start at
        // another index in each file: parent 7 with first bone 5 equals parent 4 with first bone
        // 2.
        out.count(place + ", parent", ba.parent < 0 ? -1 : ba.parent - ma.first_bone,
                  bb.parent < 0 ? -1 : bb.parent - mb.first_bone);
        out.count(place + ", first vertex", ba.first_vertex, bb.first_vertex);
        out.count(place + ", vertex count", ba.vertex_count, bb.vertex_count);
        out.rotation(place, ba.rotation, bb.rotation);
        out.floats(place, "translation", ba.translation, bb.translation, 3);
    }
}

void diff_meshes(const MeshFile& a, const MeshFile& b, Differences& out)
{
    out.count("meshes", a.mesh_count(), b.mesh_count());
    for (int m = 0; m < std::min(a.mesh_count(), b.mesh_count()); ++m)
    {
        const MeshFileMesh &ma = a.mesh(m), &mb = b.mesh(m);
        const std::string mesh = "mesh " + std::to_string(m);
        out.count(mesh + ", vertices", ma.vertex_count, mb.vertex_count);
        out.count(mesh + ", triangles", ma.triangle_count, mb.triangle_count);
        out.count(mesh + ", index form (0 none, 1 list, 2 groups, 3 strip)", int(ma.index_form),
                  int(mb.index_form));
        out.count(mesh + ", has normals", ma.has_normals, mb.has_normals);
        out.count(mesh + ", has texture coordinates", ma.has_uvs, mb.has_uvs);
        diff_bones(a, b, m, out);
        // With unequal counts an index no longer means the same vertex on both sides, so only the
        // count recorded above is reported.
        if (ma.vertex_count == mb.vertex_count)
            for (int v = 0; v < ma.vertex_count; ++v)
            {
                const MeshVertex &va = a.vertex(ma, v), &vb = b.vertex(mb, v);
                const std::string place = mesh + ", vertex " + std::to_string(v);
                out.floats(place, "position", va.position, vb.position, 3);
                // Values are compared only where both sides have them; a one-sided presence is
                // already recorded by the "has" counts above.
                if (ma.has_normals && mb.has_normals)
                    out.floats(place, "normal", va.normal, vb.normal, 3);
                if (ma.has_uvs && mb.has_uvs)
                    out.floats(place, "uv", va.uv, vb.uv, 2);
            }
        // Corners are compared in their stored order, so 0, 1, 2 against 1, 2, 0 gives three
        // differences although the triangle is the same. Vertex counts need not match for this
        // step.
        if (ma.triangle_count == mb.triangle_count)
            for (int t = 0; t < ma.triangle_count; ++t)
            {
                const std::uint16_t *ta = a.triangle(ma, t), *tb = b.triangle(mb, t);
                for (int c = 0; c < 3; ++c)
                    out.count(mesh + ", triangle " + std::to_string(t) + ", corner " + std::to_string(c),
                              ta[c], tb[c]);
            }
    }
}

// The names a mesh file gives the bones of animation tree `tree`: its tree-th mesh with bones.
std::vector<std::string> tree_names(const MeshFile* names, int tree)
{
    std::vector<std::string> out;
    if (!names)
        return out;
    int seen = 0;
    for (int m = 0; m < names->mesh_count(); ++m)
    {
        const MeshFileMesh& mesh = names->mesh(m);
        // seen rises only for meshes with bones, as the first test cuts the second short. For tree
        // 1, with bones on meshes 0 and 2, mesh 0 raises seen to 1 and is skipped, mesh 1 is not
        // counted, and mesh 2 matches.
        if (mesh.first_bone < 0 || seen++ != tree)
            continue;
        for (int b = 0; b < mesh.bone_count; ++b)
            out.push_back(name_of(*names, names->bone(mesh.first_bone + b)));
    }
    return out;
}

// Compares the trees by position and the bones by their order in the tree. names serves only to
// label places: it is never compared, and may be null.
void diff_animations(const AnimFile& a, const AnimFile& b, const MeshFile* names, Differences& out)
{
    out.count("bone trees", a.tree_count(), b.tree_count());
    for (int t = 0; t < std::min(a.tree_count(), b.tree_count()); ++t)
    {
        const AnimFileTree &ta = a.tree(t), &tb = b.tree(t);
        const std::string tree = "tree " + std::to_string(t);
        const std::vector<std::string> named = tree_names(names, t);
        out.count(tree + ", bones", ta.bone_count, tb.bone_count);
        for (int i = 0; i < std::min(ta.bone_count, tb.bone_count); ++i)
        {
            const AnimFileBone &ba = a.bone(ta.first_bone + i), &bb = b.bone(tb.first_bone + i);
            std::string place = tree + ", bone " + std::to_string(i);
            // The naming mesh may have fewer bones than this tree, or there may be no such mesh;
            // those bones go by number alone.
            if (size_t(i) < named.size())
                place += " \"" + named[size_t(i)] + "\"";
            out.count(place + ", parent", ba.parent < 0 ? -1 : ba.parent - ta.first_bone,
                      bb.parent < 0 ? -1 : bb.parent - tb.first_bone);
            out.count(place + ", keys", ba.key_count, bb.key_count);
            // Keys pair by index, not by time, so one key inserted early sets the later pairs off
            // by one.
            for (int k = 0; k < std::min(ba.key_count, bb.key_count); ++k)
            {
                const AnimFileKey &ka = a.key(ba, k), &kb = b.key(bb, k);
                const std::string key = place + ", key " + std::to_string(k);
                out.single(key, "duration", ka.duration, kb.duration);
                out.rotation(key, ka.rotation, kb.rotation);
                out.floats(key, "translation", ka.translation, kb.translation, 3);
            }
        }
    }
}

// Loads a file for the diff; a file its reader refuses counts as unreadable.
std::optional<WrittenFile> load_for_diff(const std::string& path, ToolResult& result)
{
    try
    {
        WrittenFile file = load_written_file(path);
        // Failure comes in two ways, as a status on a file that was loaded and as an exception;
        // both end as an error line and an empty result.
        if (file.status == MeshFile::unreadable)
        {
            result.errors.push_back(not_of_kind(file, file.kind));
            return std::nullopt;
        }
        return file;
    }
    catch (const UnreadableFile& e)
    {
        result.errors.push_back(e.what());
        return std::nullopt;
    }
}

} // namespace

ToolResult run_diff(const std::string& path_a, const std::string& path_b, const DiffOptions& options)
{
    ToolResult result;
    // Both files are loaded before either is judged, so one run reports the errors of both, a's
    // first.
    std::optional<WrittenFile> a = load_for_diff(path_a, result), b = load_for_diff(path_b, result);
    std::optional<WrittenFile> names;
    if (!options.names_from.empty())
    {
        names = load_for_diff(options.names_from, result);
        if (names && names->kind != FileKind::mesh)
        {
            result.errors.push_back(options.names_from + ": --mesh names bones from a mesh file (.vn3)");
            names.reset();
        }
    }
    // A naming file that was asked for but failed stops the diff, rather than letting it fall back
    // to bare numbers.
    if (!a || !b || (!options.names_from.empty() && !names))
    {
        result.status = tool_unreadable;
        return result;
    }
    if (a->kind != b->kind)
    {
        result.errors.push_back(path_b + ": " + a_kind_name(b->kind) + ", and " + path_a + " " +
                                a_kind_name(a->kind) +
                                ": diff compares two mesh files or two animation files");
        result.status = tool_unreadable;
        return result;
    }
    Differences out(options.tolerance, options.listed);
    // The kinds are equal here, so a's kind also tells which of b's members to read.
    if (a->kind == FileKind::mesh)
        diff_meshes(*a->mesh, *b->mesh, out);
    else
        diff_animations(*a->animation, *b->animation, names ? names->mesh.get() : nullptr, out);
    result.status = out.total() > 0 ? tool_found : tool_fine;
    if (options.json)
    {
        result.report = json_text({{"schema", "quorv-diff/1"},
                                   {"a", path_a},
                                   {"b", path_b},
                                   {"type", kind_name(a->kind)},
                                   {"tolerance", options.tolerance},
                                   {"equal", out.total() == 0},
                                   {"total", out.total()},
                                   {"differences", out.records()}});
        return result;
    }
    if (out.total() == 0)
    {
        result.report =
            path_a + " and " + path_b + " are equal (tolerance " + number_text(options.tolerance) + ")\n";
        return result;
    }
    result.report = path_a + " and " + path_b + " differ in " + std::to_string(out.total()) +
                    (out.total() == 1 ? " place" : " places") + " (tolerance " +
                    number_text(options.tolerance) + "):\n";
    for (const std::string& line : out.lines())
        result.report += "  " + line + "\n";
    // The list may be cut short: 25 differences with 20 listed end in "and 5 more".
    if (out.total() > static_cast<int>(out.lines().size()))
        result.report +=
            "  and " + std::to_string(out.total() - static_cast<int>(out.lines().size())) + " more\n";
    return result;
}
