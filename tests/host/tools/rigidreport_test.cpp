// The rigid-skinning report on a two-joint blend whose error is worked out by hand, read back
// as JSON; its refusals; and the source's contact sheet.
#include "host/tools/png.h"
#include "runquorv.h"
#include "support/gltfbuilder.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;
using quorv_test::write_file;

// Joint "root" at the origin, joint "child" one unit along X; the clip turns the child a
// quarter turn about Z over one second. Three vertices (glTF is Y up; the host turns Y to Z):
//   A (0, 0, 0)  root alone: never off.
//   B (1, 1, 0)  root 0.5, child 0.5: the tie binds it to root, the lower joint. With the
//                child turned by t, the blend puts it at the mean of (1, 1) and the child's
//                (1 - sin t, cos t): off by sin(t/2), 0.7071 at the quarter turn.
//   C (2, 1, 0)  child 0.75, root 0.25: bound to child, the blend pulls it a quarter of the
//                way back to (2, 1): off by (sqrt 2 / 2) sin(t/2), 0.5 at the quarter turn.
std::string two_joint_blend()
{
    gltf_test::DocBuilder doc;
    const gltf_test::SkinnedTriangle blend =
        doc.skinned_triangle({0, 0, 0, 1, 1, 0, 2, 1, 0}, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0},
                             {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.75f, 0.25f, 0, 0});
    const int inverse_binds = doc.floats({1,      0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,
                                          /**/ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1},
                                         "MAT4");
    const int times = doc.floats({0, 1}, "SCALAR");
    const float s = std::sqrt(0.5f);
    const int turns = doc.floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4");
    doc.meshes = "[" + gltf_test::DocBuilder::mesh_json(blend) + "]";
    doc.nodes = "[{\"name\":\"root\",\"children\":[1]},{\"name\":\"child\",\"translation\":[1,0,0]},"
                "{\"name\":\"blend\",\"mesh\":0,\"skin\":0}]";
    doc.skins = "[{\"joints\":[0,1],\"inverseBindMatrices\":" + std::to_string(inverse_binds) + "}]";
    doc.animations = "[{\"name\":\"bend\",\"samplers\":[{\"input\":" + std::to_string(times) +
                     ",\"output\":" + std::to_string(turns) +
                     "}],\"channels\":[{\"sampler\":0,\"target\":{\"node\":1,\"path\":\"rotation\"}}]}]";
    doc.scenes = "[{\"nodes\":[0,2]}]";
    return doc.gltf();
}

nlohmann::json exported_report(const TempDir& dir, const std::string& type)
{
    const std::string scene = dir.file("blend.gltf");
    write_file(scene, two_joint_blend());
    const std::string report = dir.file(type + ".json");
    const auto run = run_quorv(
        {"export", scene, "-o", dir.file("blend.vn3"), "--type", type, "--report", report, "--verbose", "--key-error", "0"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("rigid-skinning error over"), std::string::npos) << run.err;
    return nlohmann::json::parse(read_file(report));
}

TEST(RigidReport, TwoJointBlendOffByTheHandWorkedDistanceAtEveryKey)
{
    TempDir dir;
    const nlohmann::json report = exported_report(dir, "animation");
    EXPECT_EQ(report["schema"], "quorv-report/1");
    EXPECT_TRUE(report["mesh_file"].is_null()); // measured from a mesh exported aside
    EXPECT_NEAR(report["height"].get<double>(), 1.0, 1e-6);
    const nlohmann::json& times = report["times"];

    ASSERT_EQ(times.size(), 32u); // the bind pose, then the 30 Hz grid over one second
    EXPECT_EQ(times[0]["pose"], "bind");
    EXPECT_NEAR(times[31]["seconds"].get<double>(), 1.0, 1e-5);

    ASSERT_EQ(report["meshes"].size(), 1u);
    const nlohmann::json& mesh = report["meshes"][0];
    EXPECT_EQ(mesh["name"], "blend");
    EXPECT_EQ(mesh["vertices"], 3);
    EXPECT_EQ(mesh["unmatched"], 0);
    const double quarter = std::sin(M_PI / 4);
    EXPECT_NEAR(mesh["max"].get<double>(), quarter, 1e-5);
    EXPECT_NEAR(mesh["max_share"].get<double>(), quarter, 1e-5);
    double sum = 0;
    for (size_t t = 1; t < times.size(); ++t)
        sum += (1 + std::sqrt(0.5)) * std::sin(M_PI / 4 * times[t]["seconds"].get<double>());
    EXPECT_NEAR(mesh["mean"].get<double>(), sum / (3 * 32), 1e-5);

    struct Worst
    {
        int vertex;
        const char* bone;
        double distance;
    };
    const Worst worst[] = {{1, "root", quarter}, {2, "child", 0.5}, {0, "root", 0}};
    ASSERT_EQ(mesh["worst"].size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const nlohmann::json& w = mesh["worst"][i];
        EXPECT_EQ(w["vertex"], worst[i].vertex) << i;
        EXPECT_EQ(w["bone"], worst[i].bone) << i;
        EXPECT_NEAR(w["distance"].get<double>(), worst[i].distance, 1e-5) << i;
        if (i < 2)
        {
            EXPECT_EQ(w["time"], 31) << i; // the quarter turn, at the last key
        }
    }
    ASSERT_EQ(mesh["bones"].size(), 2u);
    EXPECT_EQ(mesh["bones"][0]["bone"], "root");
    EXPECT_EQ(mesh["bones"][0]["vertices"], 2);
    EXPECT_NEAR(mesh["bones"][0]["distance"].get<double>(), quarter, 1e-5);
    EXPECT_EQ(mesh["bones"][1]["bone"], "child");
    EXPECT_NEAR(mesh["bones"][1]["distance"].get<double>(), 0.5, 1e-5);
}

TEST(RigidReport, AMeshExportIsMeasuredAtTheBindPoseWhereTheWeldIsExact)
{
    TempDir dir;
    const nlohmann::json report = exported_report(dir, "mesh");
    ASSERT_EQ(report["times"].size(), 1u);
    EXPECT_TRUE(report["animation_file"].is_null());
    EXPECT_EQ(report["mesh_file"], dir.file("blend.vn3"));
    EXPECT_LT(report["meshes"][0]["max"].get<double>(), 1e-6);
    EXPECT_EQ(report["meshes"][0]["unmatched"], 0);
}

// --type both measures the pair it wrote: the figures of the animation's report, with the
// run's own mesh file named.
TEST(RigidReport, BothTypesMeasureThePairTheRunWrote)
{
    TempDir dir;
    const nlohmann::json both = exported_report(dir, "both");
    EXPECT_EQ(both["mesh_file"], dir.file("blend.vn3"));
    EXPECT_EQ(both["animation_file"], dir.file("blend.vna"));
    TempDir aside;
    nlohmann::json animation = exported_report(aside, "animation");
    EXPECT_EQ(both["times"], animation["times"]);
    EXPECT_EQ(both["meshes"], animation["meshes"]);
}

// Refusals come before the export, so nothing is written.
TEST(RigidReport, RefusedForAJsonSceneABatchTheExportsOwnNameAndAMissingFolder)
{
    TempDir dir;
    const auto json = run_quorv({"export", quorv_test::cli_scene("one-bone.json"), "-o", dir.file("one.vn3"),
                                 "--report", dir.file("r.json")});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.err.find("--report"), std::string::npos) << json.err;
    const auto batch = run_quorv(
        {"export", quorv_test::cli_scene("one-bone.json"), "-d", dir.path(), "--report", dir.file("r.json")});
    EXPECT_EQ(batch.status, 1);
    const std::string scene = dir.file("blend.gltf");
    write_file(scene, two_joint_blend());
    const auto over_export =
        run_quorv({"export", scene, "-o", dir.file("b.vn3"), "--report", dir.file("b.vn3")});
    EXPECT_EQ(over_export.status, 1) << over_export.err;
    const auto no_folder =
        run_quorv({"export", scene, "-o", dir.file("b.vn3"), "--report", dir.file("missing/r.json")});
    EXPECT_EQ(no_folder.status, 5) << no_folder.err;
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{"blend.gltf"});
}

} // namespace

namespace
{

// The source's sheet of the blend: the bind pose and three frames over the bend, matching the
// committed picture pixel for pixel (and so the same bytes on every run).
TEST(SourcePreview, TheBlendsSheetMatchesTheCommittedPicture)
{
    TempDir dir;
    const std::string scene = dir.file("blend.gltf");
    write_file(scene, two_joint_blend());
    const std::string sheet = dir.file("sheet.png");
    const auto run = run_quorv({"info", scene, "--preview", sheet, "--frames", "3", "--size", "48x48"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("sheet.png: 102 x 102 pixels, 4 pictures"), std::string::npos) << run.out;

    RgbImage drawn, reference;
    std::string message;
    const std::string bytes = read_file(sheet);
    ASSERT_TRUE(decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), drawn, message)) << message;
    const std::string committed =
        read_file(std::string(QUORV_TOOLS_DIR) + "/reference/blend-source-3-frames-48.png");
    ASSERT_TRUE(decode_png(std::vector<std::uint8_t>(committed.begin(), committed.end()), reference, message))
        << message;
    ASSERT_EQ(drawn.width, reference.width);
    ASSERT_EQ(drawn.height, reference.height);
    size_t differing = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i)
        differing += drawn.pixels[i] != reference.pixels[i];
    EXPECT_EQ(differing, 0u);
}

TEST(SourcePreview, RefusedForAJsonScene)
{
    TempDir dir;
    const auto run =
        run_quorv({"info", quorv_test::cli_scene("one-bone.json"), "--preview", dir.file("s.png")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--preview"), std::string::npos) << run.err;
    EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{});
}

} // namespace
