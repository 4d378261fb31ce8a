// --max-vertices and --simplify through the command line, on a character of boxes of gridded
// faces (tests/support/gridboxes.h) past the 65,536 vertices a mesh record holds: written here as
// glTF, brought under the limit, read back through the engine's reader, checked by quorv check;
// and the options' bad values, each refused before anything is written.
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/gltfbuilder.h"
#include "support/gridboxes.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

using quorv_test::run_quorv;

namespace
{

// The boxes as glTF: a root joint and a joint per box at its centre, one skinned mesh node, the
// buffer in `bin` beside the document.
std::string boxes_gltf(const quorv_test::GridBoxes& boxes, const std::string& bin_name, std::string& bin)
{
    gltf_test::DocBuilder doc;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    for (uint8_t box : boxes.boxes)
    {
        joints.insert(joints.end(), {uint8_t(box + 1), 0, 0, 0});
        weights.insert(weights.end(), {1, 0, 0, 0});
    }
    const int position = doc.floats(boxes.positions, "VEC3");
    const int uv = doc.floats(boxes.uvs, "VEC2");
    const int joint = doc.joints(joints);
    const int weight = doc.floats(weights, "VEC4");
    const int index =
        doc.accessor(doc.view(gltf_test::bytes_of(boxes.indices)), 5125, int(boxes.indices.size()), "SCALAR");
    std::vector<float> binds{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::string nodes = "[{\"name\":\"Root\",\"children\":[";
    std::string skin_joints = "[0";
    for (size_t b = 0; b < boxes.centres.size(); ++b)
    {
        const std::array<float, 3>& c = boxes.centres[b];
        binds.insert(binds.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -c[0], -c[1], -c[2], 1});
        nodes += (b ? "," : "") + std::to_string(b + 1);
        skin_joints += "," + std::to_string(b + 1);
    }
    nodes += "]}";
    for (size_t b = 0; b < boxes.centres.size(); ++b)
    {
        const std::array<float, 3>& c = boxes.centres[b];
        nodes += ",{\"name\":\"Box" + std::to_string(b) + "\",\"translation\":[" + std::to_string(c[0]) +
                 "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "]}";
    }
    const size_t mesh_node = boxes.centres.size() + 1;
    nodes += ",{\"name\":\"Boxes\",\"mesh\":0,\"skin\":0}]";
    const int inverse_binds = doc.floats(binds, "MAT4");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position) +
                 ",\"TEXCOORD_0\":" + std::to_string(uv) + ",\"JOINTS_0\":" + std::to_string(joint) +
                 ",\"WEIGHTS_0\":" + std::to_string(weight) + "},\"indices\":" + std::to_string(index) +
                 "}]}]";
    doc.skins =
        "[{\"joints\":" + skin_joints + "],\"inverseBindMatrices\":" + std::to_string(inverse_binds) + "}]";
    doc.nodes = nodes;
    doc.scenes = "[{\"nodes\":[0," + std::to_string(mesh_node) + "]}]";
    bin = doc.bin();
    return doc.gltf(bin_name);
}

struct BoxScene
{
    quorv_test::TempDir dir;
    quorv_test::GridBoxes boxes;
    std::string scene;
    BoxScene(int count, int grid, int bridges) : boxes(quorv_test::grid_boxes(count, grid, bridges))
    {
        std::string bin;
        scene = dir.file("boxes.gltf");
        quorv_test::write_file(scene, boxes_gltf(boxes, "boxes.bin", bin));
        quorv_test::write_file(dir.file("boxes.bin"), bin);
    }
};

// 25 boxes of 6 faces of 30 x 30 vertices: 135,000 vertices after texture splitting.
const BoxScene& big_boxes()
{
    static const BoxScene scene(25, 29, 4);
    return scene;
}

// The file's vertex at its bone's offset, back in the boxes' glTF axes (the export turns Y up
// into Z up: (x, y, z) -> (x, -z, y)).
std::array<float, 3> gltf_offset(const MeshVertex& vertex)
{
    return {vertex.position[0], vertex.position[2], -vertex.position[1]};
}

TEST(CliSimplify, ACharacterPastTheLimitComesUnderItWithEveryVertexOnItsBoneAndItsSideOfEverySeam)
{
    const BoxScene& s = big_boxes();
    const quorv_test::TempDir written;
    const std::string out = written.file("boxes.vn3");
    const std::string report = written.file("boxes-report.json");

    // Without the options: refused, naming both ways under the limit.
    const auto refused = run_quorv({"export", s.scene, "-o", out});
    EXPECT_EQ(refused.status, 4) << refused.err;
    EXPECT_NE(refused.err.find(s.scene + ": Boxes has 135000 vertices after texture splitting, more than the "
                                         "65,536 a mesh holds: --max-vertices 65536 (or --simplify 0.48) "
                                         "simplifies it under the limit"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(quorv_test::folder_entries(written.path()), std::vector<std::string>{});

    const auto run =
        run_quorv({"export", s.scene, "-o", out, "--max-vertices", "60000", "--verbose", "--report", report});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Boxes: simplified from 135000 to "), std::string::npos) << run.err;
    EXPECT_NE(
        run.err.find(" vertices after texture splitting (--max-vertices 60000): the largest distance from "
                     "the original surface "),
        std::string::npos)
        << run.err;

    const WrittenFile file = load_written_file(out);
    ASSERT_TRUE(file.mesh);
    ASSERT_EQ(file.mesh->mesh_count(), 1);
    const MeshFileMesh& mesh = file.mesh->mesh(0);
    EXPECT_LE(mesh.vertex_count, 60000);
    EXPECT_GT(mesh.vertex_count, 54000) << "the search stopped well short of the count asked for";

    // Each bone's run holds its own box's vertices only: offsets within the box, at its bulge.
    std::vector<int> bone_of(size_t(mesh.vertex_count), -1);
    for (int b = 0; b < mesh.bone_count; ++b)
    {
        const MeshFileBone& bone = file.mesh->bone(mesh.first_bone + b);
        const std::string name = file.mesh->bone_name(bone);
        for (int v = bone.first_vertex; v < bone.first_vertex + bone.vertex_count; ++v)
        {
            bone_of[size_t(v)] = b;
            const std::array<float, 3> p = gltf_offset(file.mesh->vertex(mesh, v));
            ASSERT_EQ(name.rfind("Box", 0), 0u) << "a vertex under " << name;
            for (float x : p)
                ASSERT_LE(std::fabs(x), 0.24f)
                    << "vertex " << v << " under " << name << " lies outside its box";
        }
    }
    // Each triangle within one bone stays within one texture island, and each corner's texture
    // coordinate still names its own point of the box: no corner took the other side's.
    size_t spanning = 0;
    for (int t = 0; t < mesh.triangle_count; ++t)
    {
        const uint16_t* corners = file.mesh->triangle(mesh, t);
        ASSERT_GE(bone_of[corners[0]], 0);
        if (bone_of[corners[0]] != bone_of[corners[1]] || bone_of[corners[0]] != bone_of[corners[2]])
        {
            ++spanning;
            continue;
        }
        quorv_test::BoxCorners box;
        for (size_t c = 0; c < 3; ++c)
        {
            const MeshVertex& vertex = file.mesh->vertex(mesh, corners[c]);
            box.local[c] = gltf_offset(vertex);
            // The file's v is the source's (the reader and the exporter each flip it once).
            box.uv[c] = {vertex.uv[0], vertex.uv[1]};
        }
        ASSERT_GE(quorv_test::face_holding(s.boxes, box, 2e-4f), 0)
            << "triangle " << t << " crosses a seam, or a corner lost its own texture coordinate";
    }
    EXPECT_EQ(spanning, s.boxes.bridge_triangles);

    const auto check = run_quorv({"check", out});
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    // The report states the error, a small share of the height.
    const nlohmann::json measured = nlohmann::json::parse(quorv_test::read_file(report));
    ASSERT_EQ(measured["meshes"].size(), 1u);
    const nlohmann::json& simplified = measured["meshes"][0]["simplified"];
    EXPECT_EQ(simplified["option"], "--max-vertices 60000");
    EXPECT_EQ(simplified["before"], 135000);
    EXPECT_EQ(simplified["after"], mesh.vertex_count);
    EXPECT_GT(simplified["error"].get<double>(), 0.0);
    EXPECT_LT(simplified["error_share"].get<double>(), 0.03);
    EXPECT_EQ(simplified["vertices_removed"].get<size_t>() + measured["meshes"][0]["vertices"].get<size_t>(),
              135000u);
    EXPECT_EQ(measured["meshes"][0]["unmatched"], 0);

    // quorv info says the same.
    const auto info = run_quorv({"info", s.scene, "--max-vertices", "60000"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("Boxes: simplified from 135000 to " + std::to_string(mesh.vertex_count)),
              std::string::npos)
        << info.out;
}

TEST(CliSimplify, BadValuesAreRefusedBeforeAnythingIsWritten)
{
    const BoxScene& s = big_boxes();
    const quorv_test::TempDir written;
    const std::string out = written.file("refused.vn3");
    struct Case
    {
        std::vector<std::string> options;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--max-vertices", "65537"},
         1,
         "--max-vertices 65537: expected a whole number of vertices from 3 to 65536"},
        {{"--max-vertices", "2"}, 1, "--max-vertices 2: expected a whole number"},
        {{"--max-vertices", "-5"}, 1, "--max-vertices -5: expected a whole number"},
        {{"--max-vertices", "6e4"}, 1, "--max-vertices 6e4: expected a whole number"},
        {{"--simplify", "0"},
         1,
         "--simplify 0: expected a share of the vertices kept, above 0 and at most 1"},
        {{"--simplify", "1.5"}, 1, "--simplify 1.5: expected a share"},
        {{"--simplify", "nan"}, 1, "--simplify nan: expected a share"},
        {{"--max-vertices", "60000", "--simplify", "0.5"},
         1,
         "--simplify 0.5: --max-vertices 60000 was given too; give one"},
        {{"--simplify", "0.5", "--max-vertices", "60000"},
         1,
         "--max-vertices 60000: --simplify 0.5 was given too"},
        {{"--max-vertices", "100"}, 4, s.scene + ": Boxes: --max-vertices 100: the simplifier reaches "},
        {{"--simplify", "0.001"}, 4, s.scene + ": Boxes: --simplify 0.001: the simplifier reaches "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options.front() + " " + c.options[1]);
        std::vector<std::string> words{"export", s.scene, "-o", out};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const auto run = run_quorv(words);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(quorv_test::folder_entries(written.path()), std::vector<std::string>{});
    }
    // The unreachable target names the count reached and the count asked for.
    const auto run = run_quorv({"export", s.scene, "-o", out, "--max-vertices", "100"});
    EXPECT_NE(run.err.find(" vertices after texture splitting at the fewest, not the 100 asked for"),
              std::string::npos)
        << run.err;
}

TEST(CliSimplify, AMeshAlreadyUnderTheTargetIsLeftAsItIsWithANote)
{
    const BoxScene s(2, 6, 1);
    const std::string plain = s.dir.file("plain.vn3"), asked = s.dir.file("asked.vn3");
    ASSERT_EQ(run_quorv({"export", s.scene, "-o", plain, "-q"}).status, 0);
    const auto run = run_quorv({"export", s.scene, "-o", asked, "--max-vertices", "60000", "--verbose"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Boxes: 588 vertices after texture splitting, at or under the 60000 asked for "
                           "(--max-vertices 60000): left as it is"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(quorv_test::read_file(asked), quorv_test::read_file(plain));
    const auto quiet = run_quorv({"export", s.scene, "-o", asked, "--simplify", "1"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err.find("left as it is"), std::string::npos)
        << "the note is for --verbose: " << quiet.err;
}

} // namespace
