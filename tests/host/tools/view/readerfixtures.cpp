// Writes the fixture bytes the viewer page's JavaScript readers are tested on, each with what
// the C++ readers of vornak/ make of it (status, first finding as the tools print it, and
// what they read), as one JSON file: `quorv_view_reader_fixtures OUT.json`. The node tests
// (readers.test.js) read the same bytes and must say the same.
//
// The files are those of the C++ readers' own tests (tests/host/tools/filebytes.h): the smallest
// whole mesh file and animation file, each damaged field by field, and every prefix of both.
#include "filebytes.h"
#include "host/tools/viewpage.h"
#include "host/tools/writtenfile.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"
#include "vornak/meshfile.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace
{

using namespace tools_test;
using json = nlohmann::ordered_json;

std::uint32_t bits(float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

std::string patched(std::string bytes, std::size_t at, std::uint32_t value)
{
    put_u32_at(bytes, at, value);
    return bytes;
}

template <class File> json first_finding(const File& file)
{
    return file.problems().kept_count() > 0 ? json(describe_problem(file.problems().at(0))) : json("");
}

json mesh_case(const std::string& name, const std::string& bytes)
{
    MeshFile file;
    const int status = file.read(bytes.data(), std::uint32_t(bytes.size()));
    json meshes = json::array();
    for (int m = 0; m < file.mesh_count(); ++m)
        meshes.push_back({{"vertices", file.mesh(m).vertex_count},
                          {"triangles", file.mesh(m).triangle_count},
                          {"bones", file.mesh(m).bone_count}});
    json bones = json::array();
    for (int b = 0; b < file.bone_count(); ++b)
        bones.push_back({{"name", file.bone_name(file.bone(b))}, {"parent", file.bone(b).parent}});
    return {{"name", name},
            {"kind", "mesh"},
            {"bytes", base64_of(bytes)},
            {"status", status},
            {"first", first_finding(file)},
            {"meshes", meshes},
            {"bones", bones}};
}

json anim_case(const std::string& name, const std::string& bytes)
{
    AnimFile file;
    const int status = file.read(bytes.data(), std::uint32_t(bytes.size()));
    json trees = json::array();
    for (int t = 0; t < file.tree_count(); ++t)
    {
        // The engine's own key times (AnimObj::read), bone by bone in depth-first order.
        json times = json::array();
        if (file.tree(t).engine)
            visit_depth_first(file.tree(t).engine,
                              [&](const AnimObj* bone, int)
                              {
                                  json keys = json::array();
                                  for (int k = 0; k < bone->keys().count(); ++k)
                                      keys.push_back(bone->keys().at(k).time);
                                  times.push_back(keys);
                              });
        trees.push_back({{"bones", file.tree(t).bone_count},
                         {"times", times},
                         {"looping", file.engine_duration(t, true)},
                         {"once", file.engine_duration(t, false)}});
    }
    return {{"name", name},     {"kind", "animation"},          {"bytes", base64_of(bytes)},
            {"status", status}, {"first", first_finding(file)}, {"trees", trees}};
}

// Two trees: R(A, B) with 3 keys each, then a lone bone with 2 keys (animfile_test.cpp's).
std::string two_tree_file()
{
    return parent(0, {parent(8, {key_list(3, 10), parent(8, {key_list(3)}), parent(8, {key_list(3)})}),
                      parent(8, {key_list(2)})});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: quorv_view_reader_fixtures OUT.json\n");
        return 1;
    }
    json cases = json::array();
    const std::string mesh = one_triangle_mesh_file();
    cases.push_back(mesh_case("the one-triangle mesh file", mesh));
    // meshfile_test.cpp's damaged fields, and a few more findings of their own kind.
    const struct
    {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    } damages[] = {
        {"a position count one too many", 24, 4},
        {"a normal count short of the vertices", 84, 2},
        {"a position that is not a number", 28, bits(std::nanf(""))},
        {"a position's fourth value other than 1", 40, bits(0.5f)},
        {"a uv that is infinite", 136, bits(INFINITY)},
        {"a triangle index past the vertices", 172, 0x00010007},
        {"an index count that is no whole triangle", 168, 2},
        {"a name length past the bone data", 202, 200},
        {"a rotation that is not a unit quaternion", 223, bits(0.5f)},
        {"a fourth translation float other than the rotation's x", 239, bits(2.0f)},
        {"a vertex run past the mesh", 198, 5},
        {"a bone that owns too few vertices", 198, 2},
        {"a chunk size past its parent", 16, 500},
        {"a chunk size below a header", 16, 4},
        {"a header that miscounts its sub-chunks", 12, 0x00030001},
        {"a root that claims more than the file", 0, 244},
        {"a root that is not chunk 0", 4, 0x00020003},
        {"a mesh sub-chunk of an unknown kind", 20, 0x0000000b},
        {"normals before positions", 20, 0x00000003},
    };
    for (const auto& damage : damages)
        cases.push_back(mesh_case(damage.what, patched(mesh, damage.at, damage.value)));
    cases.push_back(mesh_case("bytes after the top-level chunk", mesh + std::string("\0\0\0", 3)));
    cases.push_back(mesh_case("an animation file read as a mesh file", two_tree_file()));
    cases.push_back(mesh_case("no bytes", ""));
    cases.push_back(mesh_case("a strip", four_vertex_mesh_file(9, strip_indices())));
    cases.push_back(mesh_case("material groups", four_vertex_mesh_file(5, grouped_indices())));
    std::string bad_group = grouped_indices();
    put_u32_at(bad_group, 16, 7); // group 1's end past the map
    cases.push_back(mesh_case("a group past the map", four_vertex_mesh_file(5, bad_group)));

    const std::string animation = two_tree_file();
    cases.push_back(anim_case("the two-tree animation file", animation));
    cases.push_back(anim_case("a key count one too many", patched(animation, 24, 4)));
    cases.push_back(anim_case("a key's w of 2", patched(animation, 28 + 16, bits(2.0f))));
    cases.push_back(anim_case("a negative duration", patched(animation, 28, bits(-1.0f))));
    cases.push_back(
        anim_case("a duration that is not a number", patched(animation, 28, bits(std::nanf("")))));
    cases.push_back(anim_case("a fourth translation float other than the rotation's x",
                              patched(animation, 28 + 32, bits(3.0f))));
    cases.push_back(anim_case("a bone without its key list", patched(animation, 20, 0x00000009)));
    cases.push_back(anim_case("a mesh file read as an animation file", mesh));
    {
        quorv_test::Bytes boxes;
        boxes.i32(1).f32(0).f32(0).f32(0).f32(1).f32(NAN).f32(1);
        cases.push_back(anim_case("boxes with a float that is not a number",
                                  parent(0, {parent(8, {key_list(1)}), chunk(10, boxes.str())})));
    }

    // Every prefix, as it is and with the root's size cut to fit (the walk then goes inside).
    for (const auto& [name, whole, kind] :
         {std::tuple{"mesh", mesh, 0}, std::tuple{"animation", animation, 1}})
        for (std::size_t length = 0; length < whole.size(); ++length)
            for (bool fit_root : {false, true})
            {
                std::string bytes = whole.substr(0, length);
                if (fit_root && length >= 4)
                    put_u32_at(bytes, 0, std::uint32_t(length));
                const std::string what =
                    std::string(name) + " prefix " + std::to_string(length) + (fit_root ? " fitted" : "");
                cases.push_back(kind == 0 ? mesh_case(what, bytes) : anim_case(what, bytes));
            }

    std::ofstream out(argv[1], std::ios::binary);
    out << cases.dump(1) << "\n";
    return out ? 0 : 1;
}
