/*
 * Describes one written mesh or animation file as text or JSON. run_inspect loads it, turns its
 * problems into error lines and calls inspect_report, which picks mesh_report or animation_report
 * by the file's kind; these go through the meshes or trees and append a block or a JSON object for
 * each. Figures that appear in both forms come from the same helpers, such as bind_box and
 * unowned_vertex_runs, so text and JSON agree. The two vertex counts at the end first work out
 * from the bones' vertex runs which vertices are owned.
 */
#include "host/tools/inspect.h"

#include "host/import/present/cliplength.h"
#include "host/tools/reportformat.h"
#include "vornak/animobj.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace
{

using json = nlohmann::ordered_json;

// The words for the text report; mesh_json has a shorter set of its own. The return after the
// switch covers a value outside the enum.
const char* index_form_name(MeshIndexForm form)
{
    switch (form)
    {
    case MeshIndexForm::none:
        return "none";
    case MeshIndexForm::plain:
        return "triangle list";
    case MeshIndexForm::grouped:
        return "material groups";
    case MeshIndexForm::strip:
        return "strip";
    }
    return "none";
}

std::string bone_name(const MeshFile& file, const MeshFileBone& bone)
{
    return std::string(file.bone_name(bone), static_cast<size_t>(bone.name_length));
}

// Takes the vertices as the bind pose places them, not as they are stored. With no vertices
// nothing is added and the box stays empty, so callers test empty before they use its corners.
Box bind_box(const MeshFile& file, const MeshFileMesh& mesh)
{
    Box box;
    for (const Vec3& p : world_vertices(file, mesh, bind_world(file, mesh)))
        box.add(p);
    return box;
}

// Two spaces a level of the tree, up to kIndentLevels (more than any hierarchy quorv reads);
// a deeper bone names its depth instead of moving further right, so the text of a file
// nested thousands deep grows with the file, not with the square of its depth.
constexpr int kIndentLevels = 256;

// Depth 3 gives 6 spaces; depth 300 gives 512 spaces and then "(depth 300) ". A negative depth is
// held to 0, as the cast to size_t would make it a huge length.
std::string indent(int depth)
{
    if (depth <= kIndentLevels)
        return std::string(2 * size_t(std::max(depth, 0)), ' ');
    return std::string(2 * size_t(kIndentLevels), ' ') + "(depth " + std::to_string(depth) + ") ";
}

// Code points, not bytes: a name in UTF-8 takes one column a character.
size_t characters(const std::string& text)
{
    // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a
    // character. The two bytes C3 A9 count once: C3 masks to C0 and is counted, A9 masks to 80 and
    // is not.
    return size_t(std::count_if(text.begin(), text.end(),
                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// n must not be negative, because it is cast to an unsigned type before it is grouped.
std::string plural(long long n, const char* one, const char* many)
{
    return grouped_count(static_cast<std::uint64_t>(n)) + " " + (n == 1 ? one : many);
}

// Builds one mesh's object. Parents are renumbered within the mesh, so a parent can be used
// directly as an index into the "bones" array beside it, with -1 for a root. A box without points
// becomes null instead of meaningless corners.
json mesh_json(const MeshFile& file, int index)
{
    const MeshFileMesh& mesh = file.mesh(index);
    json bones = json::array();
    for (int b = 0; b < mesh.bone_count; ++b)
    {
        const MeshFileBone& bone = file.bone(mesh.first_bone + b);
        bones.push_back({{"name", bone_name(file, bone)},
                         {"parent", bone.parent < 0 ? -1 : bone.parent - mesh.first_bone},
                         {"depth", bone.depth},
                         {"first_vertex", bone.first_vertex},
                         {"vertex_count", bone.vertex_count},
                         {"rotation", json_floats(bone.rotation, 4)},
                         {"translation", json_floats(bone.translation, 3)},
                         {"offset", bone.offset}});
    }
    json runs = json::array();
    // Both ends of a run are inclusive, so a single vertex 5 is written as 5, 5.
    for (const auto& [first, last] : unowned_vertex_runs(file, mesh))
        runs.push_back({first, last});
    const Box box = bind_box(file, mesh);
    return {{"offset", mesh.offset},
            {"vertices", mesh.vertex_count},
            {"triangles", mesh.triangle_count},
            {"index_form", mesh.index_form == MeshIndexForm::plain     ? "plain"
                           : mesh.index_form == MeshIndexForm::grouped ? "grouped"
                           : mesh.index_form == MeshIndexForm::strip   ? "strip"
                                                                       : "none"},
            {"normals", mesh.has_normals},
            {"texture_coordinates", mesh.has_uvs},
            {"texture_split_vertices", texture_split_vertices(file, mesh)},
            {"bones", bones},
            {"unowned_vertex_runs", runs},
            {"bind_box", box.empty ? json(nullptr)
                                   : json{{"min", json_floats(box.min.data(), 3)},
                                          {"max", json_floats(box.max.data(), 3)}}}};
}

// Writes the heading line, the box if there is one, a line for each bone and then the vertices no
// bone owns. A mesh without bones leaves out the bone heading, and its vertices all appear as
// unowned.
std::string mesh_text(const MeshFile& file, int index)
{
    const MeshFileMesh& mesh = file.mesh(index);
    std::string out =
        "mesh " + std::to_string(index) + ": " + plural(mesh.vertex_count, "vertex", "vertices") + ", " +
        plural(mesh.triangle_count, "triangle", "triangles") + " (" + index_form_name(mesh.index_form) +
        "), " + plural(mesh.bone_count, "bone", "bones") + ", " +
        plural(texture_split_vertices(file, mesh), "texture-split vertex", "texture-split vertices") +
        (mesh.has_normals ? ", normals" : ", no normals") +
        (mesh.has_uvs ? ", texture coordinates" : ", no texture coordinates") + "\n";
    const Box box = bind_box(file, mesh);
    if (!box.empty)
    {
        const Vec3 size{box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]};
        out += "  bind pose box: min " + vector_text(box.min.data(), 3) + ", max " +
               vector_text(box.max.data(), 3) + ", size " + vector_text(size.data(), 3) + "\n";
    }
    if (mesh.bone_count > 0)
        out += "  bones in file order, with the vertices each owns:\n";
    // The numbers right-aligned to the widest (bone 10 under bone 9), the vertex column past
    // the longest name, so the depth indents line up however many bones there are.
    const size_t number_width = std::to_string(std::max(mesh.bone_count - 1, 0)).size();
    // Two passes are needed: the vertex column depends on the longest start, which is known only
    // after the last bone. With 12 bones the highest number is 11, so numbers are 2 wide and bone
    // 3 gets one leading space.
    std::vector<std::string> starts;
    size_t column = 36;
    for (int b = 0; b < mesh.bone_count; ++b)
    {
        const MeshFileBone& bone = file.bone(mesh.first_bone + b);
        const std::string number = std::to_string(b);
        starts.push_back("    " + std::string(number_width - number.size(), ' ') + number + " " +
                         indent(bone.depth) + bone_name(file, bone));
        // The 2 keeps a gap after the longest start. As column is never less than any start's
        // width, the subtraction in the next loop cannot wrap below zero.
        column = std::max(column, characters(starts.back()) + 2);
    }
    for (int b = 0; b < mesh.bone_count; ++b)
    {
        const MeshFileBone& bone = file.bone(mesh.first_bone + b);
        std::string line = starts[size_t(b)];
        line.append(column - characters(line), ' ');
        // The last vertex is inclusive: first 10 with count 5 prints 10-14. The sum is made in 64
        // bits so that large values in a damaged file cannot overflow an int. An empty run has no
        // last vertex and gets words instead.
        if (bone.vertex_count > 0)
            line += "vertices " + std::to_string(bone.first_vertex) + "-" +
                    std::to_string(int64_t{bone.first_vertex} + bone.vertex_count - 1);
        else
            line += "no vertices";
        out += line + "\n";
    }
    for (const auto& [first, last] : unowned_vertex_runs(file, mesh))
        out += "  owned by no bone of the tree: vertices " + std::to_string(first) + "-" +
               std::to_string(last) + "\n";
    return out;
}

// Gives one figure when all bones have the same number of keys, else the least and the most:
// counts 4, 9 and 6 give "4 to 9 keys".
std::string key_range(const AnimFile& file, const AnimFileTree& tree)
{
    int least = 0, most = 0;
    for (int b = 0; b < tree.bone_count; ++b)
    {
        int n = file.bone(tree.first_bone + b).key_count;
        // The first bone sets both limits; starting from 0 would hold least at 0. A tree without
        // bones skips the loop and reads as "0 keys each".
        least = b == 0 ? n : std::min(least, n);
        most = b == 0 ? n : std::max(most, n);
    }
    if (least == most)
        return plural(least, "key", "keys") + " each";
    return std::to_string(least) + " to " + std::to_string(most) + " keys";
}

json tree_json(const AnimFile& file, int index)
{
    const AnimFileTree& tree = file.tree(index);
    json bones = json::array();
    for (int b = 0; b < tree.bone_count; ++b)
    {
        const AnimFileBone& bone = file.bone(tree.first_bone + b);
        bones.push_back({{"parent", bone.parent < 0 ? -1 : bone.parent - tree.first_bone},
                         {"depth", bone.depth},
                         {"keys", bone.key_count},
                         {"offset", bone.offset}});
    }
    // The tree's offset is that of its first bone. A tree without bones has no bone to ask, so it
    // gets 0.
    return {
        {"offset", tree.bone_count > 0 ? file.bone(tree.first_bone).offset : 0},
        {"bones", bones},
        {"key_span_seconds", key_span_seconds(file, index)},
        {"duration_ms",
         {{"looping", file.engine_duration(index, true)}, {"one_shot", file.engine_duration(index, false)}}}};
}

// Writes one tree, bones in file order and indented by depth. With shape_only the heading and key
// counts go, leaving numbers alone: bone 2 at depth 1 is two spaces and "2", where the full form
// has six spaces and "2: 5 keys".
std::string tree_text(const AnimFile& file, int index, bool shape_only)
{
    const AnimFileTree& tree = file.tree(index);
    std::string out;
    if (!shape_only)
        out += "tree " + std::to_string(index) + ": " + plural(tree.bone_count, "bone", "bones") + ", " +
               key_range(file, tree) + "; keys over " + key_span_text(key_span_seconds(file, index)) + "; " +
               engine_length_text(file.engine_duration(index, true), file.engine_duration(index, false)) +
               "\n" + "  bones depth first, with their key counts:\n";
    for (int b = 0; b < tree.bone_count; ++b)
    {
        const AnimFileBone& bone = file.bone(tree.first_bone + b);
        out += (shape_only ? "" : "    ") + indent(bone.depth) + std::to_string(b);
        out += shape_only ? "\n" : ": " + plural(bone.key_count, "key", "keys") + "\n";
    }
    return out;
}

// JSON is decided first, and bones_only then narrows whichever form was chosen. Only the JSON
// carries the problems; for text they reach the user through run_inspect's errors.
std::string mesh_report(const WrittenFile& written, const InspectOptions& options)
{
    const MeshFile& file = *written.mesh;
    if (options.json)
    {
        json report = {
            {"schema", "quorv-inspect/1"}, {"file", written.path}, {"type", "mesh"}, {"bytes", written.size}};
        json meshes = json::array();
        // For bones only, the whole mesh object is still built and its "bones" taken out, so both
        // variants describe a bone with the same fields.
        for (int m = 0; m < file.mesh_count(); ++m)
            meshes.push_back(options.bones_only ? json{{"bones", mesh_json(file, m)["bones"]}}
                                                : mesh_json(file, m));
        report["meshes"] = meshes;
        report["problems"] = json_problems(file.problems());
        return json_text(report);
    }
    std::string out;
    if (options.bones_only)
    {
        for (int m = 0; m < file.mesh_count(); ++m)
        {
            const MeshFileMesh& mesh = file.mesh(m);
            // The blank line goes before each mesh but the first, even one without bones, so the
            // position of a mesh in the file can still be told from the output.
            out += m > 0 ? "\n" : "";
            for (int b = 0; b < mesh.bone_count; ++b)
                out += bone_name(file, file.bone(mesh.first_bone + b)) + "\n";
        }
        return out;
    }
    out = written.path + ": mesh file, " + plural(static_cast<long long>(written.size), "byte", "bytes") +
          ", " + plural(file.mesh_count(), "mesh", "meshes") + "\n";
    for (int m = 0; m < file.mesh_count(); ++m)
        out += mesh_text(file, m);
    return out;
}

// Bones appear by number, not by name. The box count belongs to the file as a whole, so it stands
// in the heading and not with a tree.
std::string animation_report(const WrittenFile& written, const InspectOptions& options)
{
    const AnimFile& file = *written.animation;
    if (options.json)
    {
        json trees = json::array();
        for (int t = 0; t < file.tree_count(); ++t)
            trees.push_back(tree_json(file, t));
        return json_text({{"schema", "quorv-inspect/1"},
                          {"file", written.path},
                          {"type", "animation"},
                          {"bytes", written.size},
                          {"boxes", file.box_count()},
                          {"trees", trees},
                          {"problems", json_problems(file.problems())}});
    }
    std::string out;
    if (!options.bones_only)
        out = written.path + ": animation file, " +
              plural(static_cast<long long>(written.size), "byte", "bytes") + ", " +
              plural(file.tree_count(), "bone tree", "bone trees") + ", " +
              plural(file.box_count(), "box", "boxes") + "\n";
    for (int t = 0; t < file.tree_count(); ++t)
        out += (options.bones_only && t > 0 ? "\n" : "") + tree_text(file, t, options.bones_only);
    return out;
}

} // namespace

// Counts the copies, not the points: three vertices alike in bone, position and normal add 2.
// Vertices owned by no bone share -1 and can match only one another.
int texture_split_vertices(const MeshFile& file, const MeshFileMesh& mesh)
{
    // Keyed by the bone's index and the bits of the position and normal: a split vertex is
    // the same point of the surface, copied for another texture coordinate.
    std::vector<int> bone_of(static_cast<size_t>(mesh.vertex_count), -1);
    for (int b = 0; b < mesh.bone_count; ++b)
    {
        const MeshFileBone& bone = file.bone(mesh.first_bone + b);
        // A run that is negative or leaves the mesh is passed over whole, since fill_n would write
        // outside the vector. Where runs overlap, the later bone wins.
        if (bone.first_vertex >= 0 && bone.vertex_count >= 0 &&
            int64_t{bone.first_vertex} + bone.vertex_count <= mesh.vertex_count)
            std::fill_n(bone_of.begin() + bone.first_vertex, bone.vertex_count, b);
    }
    std::set<std::array<std::uint32_t, 7>> seen;
    int split = 0;
    for (int v = 0; v < mesh.vertex_count; ++v)
    {
        const MeshVertex& vertex = file.vertex(mesh, v);
        // Raw bits give the set a strict order even when a float is NaN, which comparing floats
        // would not. They also keep 0.0 and -0.0 apart, so such vertices are not taken for copies.
        std::array<std::uint32_t, 7> key{};
        key[0] = static_cast<std::uint32_t>(bone_of[size_t(v)]);
        std::memcpy(&key[1], vertex.position, 12);
        std::memcpy(&key[4], vertex.normal, 12);
        // insert reports false when the key was there already, so a vertex adds 1 only if an equal
        // one came before it.
        split += !seen.insert(key).second;
    }
    return split;
}

// Returns inclusive ranges in ascending order, empty when every vertex is owned. With 10 vertices
// and bones owning 2-4 and 7-9, the result is 0-1 and 5-6.
std::vector<std::pair<int, int>> unowned_vertex_runs(const MeshFile& file, const MeshFileMesh& mesh)
{
    std::vector<bool> owned(static_cast<size_t>(mesh.vertex_count), false);
    for (int b = 0; b < mesh.bone_count; ++b)
    {
        const MeshFileBone& bone = file.bone(mesh.first_bone + b);
        if (bone.first_vertex >= 0 && bone.vertex_count >= 0 &&
            int64_t{bone.first_vertex} + bone.vertex_count <= mesh.vertex_count)
            std::fill_n(owned.begin() + bone.first_vertex, bone.vertex_count, true);
    }
    std::vector<std::pair<int, int>> runs;
    for (int v = 0; v < mesh.vertex_count; ++v)
    {
        if (owned[size_t(v)])
            continue;
        // A vertex directly after the last run lengthens it; one after a gap of owned vertices
        // starts a run of its own.
        if (!runs.empty() && runs.back().second == v - 1)
            runs.back().second = v;
        else
            runs.push_back({v, v});
    }
    return runs;
}

std::string inspect_report(const WrittenFile& file, const InspectOptions& options)
{
    return file.kind == FileKind::mesh ? mesh_report(file, options) : animation_report(file, options);
}

ToolResult run_inspect(const std::string& path, const InspectOptions& options)
{
    ToolResult result;
    WrittenFile file;
    try
    {
        file = load_written_file(path);
    }
    catch (const UnreadableFile& e)
    {
        result.errors.push_back(e.what());
        result.status = tool_unreadable;
        return result;
    }
    // The problems become errors before the status is looked at, so a refused file lists them as
    // well.
    const FileProblems& problems = file.problems();
    for (int i = 0; i < problems.kept_count(); ++i)
        result.errors.push_back(path + ": " + describe_problem(problems.at(i)));
    if (problems.count() > problems.kept_count())
        result.errors.push_back(path + ": " + std::to_string(problems.count() - problems.kept_count()) +
                                " further problems not listed");
    // A refused file gets a report only as JSON, where the problems are part of the object; in
    // text form the error lines stand alone.
    if (file.status == MeshFile::unreadable)
    {
        result.status = tool_unreadable;
        if (options.json)
            result.report = inspect_report(file, options);
        return result;
    }
    result.report = inspect_report(file, options);
    // Problems do not hold back the report: a file that was read with faults is still described,
    // and the status tells of them.
    result.status = problems.count() > 0 ? tool_found : tool_fine;
    return result;
}
