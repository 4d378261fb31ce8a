// One mesh per skeleton through the command line: the meshes whose skins share a root joint
// come out as one mesh with one bone tree; --separate-meshes keeps a record each, --mesh
// chooses meshes by name; a merged mesh past 65,536 vertices is refused with the count and the
// ways out, while its animation exports all the same (through the stand-in mesh). The scenes are
// small glTF files written here: one skinned mesh used by several nodes of one skeleton.
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/gltfbuilder.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using quorv_test::run_quorv;

namespace
{

// Hips > Spine > Head, and `names.size()` mesh nodes using one mesh of `triangles` separate
// triangles, each bound wholly to one of the three joints.
std::string character(const std::vector<std::string>& names, int triangles)
{
    gltf_test::DocBuilder doc;
    std::vector<float> positions;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    std::vector<uint32_t> indices;
    for (int t = 0; t < triangles; ++t)
    {
        const float x = float(t % 256) * 0.01f, y = 1.0f + float(t / 256) * 0.01f;
        positions.insert(positions.end(), {x, y, 0, x + 0.005f, y, 0, x, y + 0.005f, 0});
        for (int c = 0; c < 3; ++c)
        {
            joints.insert(joints.end(), {uint8_t(t % 3), 0, 0, 0});
            weights.insert(weights.end(), {1, 0, 0, 0});
            indices.push_back(uint32_t(3 * t + c));
        }
    }
    const int position = doc.floats(positions, "VEC3");
    const int joint = doc.accessor(doc.view(gltf_test::bytes_of(joints)), 5121, 3 * triangles, "VEC4");
    const int weight = doc.floats(weights, "VEC4");
    const int index = doc.accessor(doc.view(gltf_test::bytes_of(indices)), 5125, 3 * triangles, "SCALAR");
    const int binds = doc.floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1,    //
                                  1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.5f, 0, 1, //
                                  1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1.8f, 0, 1},
                                 "MAT4");
    doc.meshes = "[{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(position) +
                 ",\"JOINTS_0\":" + std::to_string(joint) + ",\"WEIGHTS_0\":" + std::to_string(weight) +
                 "},\"indices\":" + std::to_string(index) + "}]}]";
    doc.skins = "[{\"joints\":[0,1,2],\"inverseBindMatrices\":" + std::to_string(binds) + "}]";
    doc.nodes = "[{\"name\":\"Hips\",\"translation\":[0,1,0],\"children\":[1]},"
                "{\"name\":\"Spine\",\"translation\":[0,0.5,0],\"children\":[2]},"
                "{\"name\":\"Head\",\"translation\":[0,0.3,0]}";
    std::string roots = "[0";
    for (size_t m = 0; m < names.size(); ++m)
    {
        doc.nodes += ",{\"name\":\"" + names[m] + "\",\"mesh\":0,\"skin\":0}";
        roots += "," + std::to_string(m + 3);
    }
    doc.nodes += "]";
    doc.scenes = "[{\"nodes\":" + roots + "]}]";
    return doc.gltf();
}

std::vector<std::string> numbered(const char* stem, int count)
{
    std::vector<std::string> names;
    for (int k = 0; k < count; ++k)
        names.push_back(stem + std::to_string(k));
    return names;
}

struct MeshCounts
{
    int meshes = 0;
    int vertices = 0;  // over every mesh
    int first_bones = 0; // the first mesh's bone tree
    int trees = 0;     // of the animation file
};

MeshCounts read_back(const std::string& mesh_file, const std::string& animation_file)
{
    MeshCounts counts;
    const WrittenFile mesh = load_written_file(mesh_file);
    const WrittenFile animation = load_written_file(animation_file);
    EXPECT_TRUE(mesh.mesh && animation.animation);
    if (!mesh.mesh || !animation.animation)
        return counts;
    counts.meshes = mesh.mesh->mesh_count();
    for (int m = 0; m < counts.meshes; ++m)
        counts.vertices += mesh.mesh->mesh(m).vertex_count;
    counts.first_bones = counts.meshes ? mesh.mesh->mesh(0).bone_count : 0;
    counts.trees = animation.animation->tree_count();
    return counts;
}

TEST(CliMerge, TheMeshesOfOneSkeletonAreOneMeshUnlessAskedOtherwise)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("crowd.gltf");
    quorv_test::write_file(scene, character(numbered("Body", 14), 8));
    struct Case
    {
        const char* what;
        std::vector<std::string> options;
        MeshCounts expected;
    };
    const Case cases[] = {
        {"merged by default", {}, {1, 14 * 24, 3, 1}},
        {"--separate-meshes", {"--separate-meshes"}, {14, 14 * 24, 3, 14}},
        {"--mesh chooses", {"--mesh", "Body1*"}, {1, 5 * 24, 3, 1}},
        {"! leaves out", {"--mesh", "Body1*", "--mesh", "!Body13"}, {1, 4 * 24, 3, 1}},
        {"! wins in any order", {"--mesh", "!Body13", "--mesh", "Body1*"}, {1, 4 * 24, 3, 1}},
        {"! alone", {"--mesh", "!Body?"}, {1, 4 * 24, 3, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> words{"export", scene, "-o", dir.file("out.vn3"), "--type", "both", "-q"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        const auto run = run_quorv(words);
        ASSERT_EQ(run.status, 0) << run.err;
        const MeshCounts got = read_back(dir.file("out.vn3"), dir.file("out.vna"));
        EXPECT_EQ(got.meshes, c.expected.meshes);
        EXPECT_EQ(got.vertices, c.expected.vertices);
        EXPECT_EQ(got.first_bones, c.expected.first_bones);
        EXPECT_EQ(got.trees, c.expected.trees);
    }
    const auto info = run_quorv({"info", scene});
    EXPECT_NE(info.out.find("Body0, Body1, Body2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Body13: merged into one mesh crowd"), std::string::npos) << info.out;
}

TEST(CliMerge, AMeshPatternThatMatchesNothingIsAUsageError)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("pair.gltf");
    quorv_test::write_file(scene, character({"Body", "Hat"}, 2));
    for (const char* command : {"export", "info"})
    {
        SCOPED_TRACE(command);
        std::vector<std::string> words{command, scene, "--mesh", "!Cape*"};
        if (std::string(command) == "export")
            words.insert(words.end(), {"-o", dir.file("out.vn3")});
        const auto run = run_quorv(words);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(scene + ": --mesh !Cape*: no mesh node matches (mesh nodes: Body, Hat)"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{"pair.gltf"});
}

TEST(CliMerge, AMergedMeshPastTheVertexLimitIsRefusedButItsAnimationIsNot)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("big.gltf");
    quorv_test::write_file(scene, character({"Body", "Body_LOD1"}, 12000)); // 36,000 vertices each
    const auto refused = run_quorv({"export", scene, "-o", dir.file("out.vn3")});
    EXPECT_EQ(refused.status, 4);
    EXPECT_NE(refused.err.find(scene +
                               ": the meshes Body, Body_LOD1 merged into one (skeleton Hips) have 72000 "
                               "vertices after texture splitting, more than the 65,536 a mesh holds: "
                               "--max-vertices 65536 (or --simplify 0.91) simplifies it under the limit, "
                               "--separate-meshes"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--mesh PATTERN"), std::string::npos) << refused.err;
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{"big.gltf"});

    const auto info = run_quorv({"info", scene, "--brief"});
    EXPECT_NE(info.out.find("72000 vertices after texture splitting, more than 65,536 (merged meshes: "
                            "--separate-meshes, or choose them with --mesh); --max-vertices 65536 (or "
                            "--simplify 0.91) simplifies it under the limit"),
              std::string::npos)
        << info.out;

    const auto animation = run_quorv({"export", scene, "-o", dir.file("out.vna"), "-q"});
    EXPECT_EQ(animation.status, 0) << animation.err;
    for (const char* choice : {"--separate-meshes", "--mesh=!*_LOD1"})
    {
        SCOPED_TRACE(choice);
        const auto run = run_quorv({"export", scene, "-o", dir.file("out.vn3"), "-q", choice});
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

// A run is all or nothing: a mesh past the limit fails its export, and the animation of the
// same run is not written either.
TEST(CliMerge, BothFilesOfARunWhoseMeshIsPastTheVertexLimitAreLeftUnwritten)
{
    quorv_test::TempDir dir;
    const std::string scene = dir.file("big.gltf");
    quorv_test::write_file(scene, character({"Body"}, 24000)); // 72,000 vertices in one mesh
    const auto run = run_quorv({"export", scene, "-o", dir.file("out.vn3"), "--type", "both"});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{"big.gltf"}) << run.err;
}

// Two mesh nodes side by side that two clips turn, each from its own start away from the
// rest pose, and a still one, without any skin: one mesh on a skeleton of the file's root and
// the two moving parts, bound at the first clip's start, which the checker passes with the
// animation file of each clip.
TEST(CliMerge, ASceneOfRigidPartsExportsAsOneSkeletonFittingEveryClip)
{
    gltf_test::DocBuilder doc = gltf_test::DocBuilder::triangle();
    const int times = doc.floats({0, 1}, "SCALAR");
    const int run = doc.floats({0, 0, 0.38268343f, 0.92387953f, 0, 0, 0.70710678f, 0.70710678f}, "VEC4");
    const int stop = doc.floats({0, 0, -0.38268343f, 0.92387953f, 0, 0, 0, 1}, "VEC4");
    const auto sampler = [&](int output)
    { return R"({"input":)" + std::to_string(times) + R"(,"output":)" + std::to_string(output) + "}"; };
    doc.nodes = R"([{"name":"Arm","mesh":0,"translation":[1,0,0]},{"name":"Wheel","mesh":0,"translation":[-1,0,0]},)"
                R"({"name":"Base","mesh":0,"translation":[0,-1,0]}])";
    doc.scenes = R"([{"nodes":[0,1,2]}])";
    const std::string channels = R"("channels":[{"sampler":0,"target":{"node":0,"path":"rotation"}},)"
                                 R"({"sampler":0,"target":{"node":1,"path":"rotation"}}])";
    doc.animations = R"([{"name":"run","samplers":[)" + sampler(run) + "]," + channels + R"(},)" +
                     R"({"name":"stop","samplers":[)" + sampler(stop) + "]," + channels + "}]";
    quorv_test::TempDir dir;
    const std::string scene = dir.file("machine.gltf");
    quorv_test::write_file(scene, doc.gltf());
    const auto exported =
        run_quorv({"export", scene, "-o", dir.file("machine.vn3"), "--type", "both", "--clip", "all", "-q"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "") << "every part is exported, none is named as left out";
    for (const char* clip : {"machine_run.vna", "machine_stop.vna"})
    {
        const MeshCounts got = read_back(dir.file("machine.vn3"), dir.file(clip));
        EXPECT_EQ(got.meshes, 1);
        EXPECT_EQ(got.vertices, 9);
        EXPECT_EQ(got.first_bones, 3) << "machine, Arm and Wheel";
    }
    const auto check = run_quorv(
        {"check", dir.file("machine.vn3"), dir.file("machine_run.vna"), dir.file("machine_stop.vna")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const auto info = run_quorv({"info", scene});
    EXPECT_NE(info.out.find("bound where the first clip (run) starts"), std::string::npos) << info.out;
    // The source measured against the export at bind (the first clip's start) and at every
    // key of the second clip: each part where its node puts it.
    const std::string report = dir.file("stop.json");
    const auto measured =
        run_quorv({"export", scene, "-o", dir.file("stop.vna"), "--clip", "stop", "--report", report, "-q", "--key-error", "0"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    const nlohmann::json parts = nlohmann::json::parse(quorv_test::read_file(report))["meshes"];
    ASSERT_EQ(parts.size(), 3u);
    for (const nlohmann::json& part : parts)
    {
        EXPECT_LT(part["max"].get<double>(), 1e-5) << part["name"];
        EXPECT_EQ(part["unmatched"], 0) << part["name"];
    }
}

} // namespace
