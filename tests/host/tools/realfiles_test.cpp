// The tools on exports of the shared third-party characters: every pair the exporter writes
// passes check, inspect's counts agree with the export's own summary line, and a preview can
// be drawn. Skipped, saying so, where the shared data is absent.
#include "runquorv.h"
#include "support/tempdir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace
{

using quorv_test::run_quorv;

TEST(ToolsOnRealFiles, ExportedPairsPassCheckAndInspectAgreesWithTheExport)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    quorv_test::TempDir folder;
    for (const char* source : {"khronos/RiggedSimple/RiggedSimple.gltf", "khronos/CesiumMan/CesiumMan.gltf",
                               "raylib/greenman/greenman.glb", "assimp/fbx/huesitos.fbx"})
    {
        const std::string scene = quorv_test::testdata_dir() + "/" + source;
        const std::string mesh = folder.file("character.vn3"), animation = folder.file("character.vna");
        const auto wrote = run_quorv({"export", scene, "-o", mesh});
        ASSERT_EQ(wrote.status, 0) << source << wrote.err;
        ASSERT_EQ(run_quorv({"export", scene, "-o", mesh, "--type", "animation"}).status, 0) << source;

        const auto check = run_quorv({"check", mesh, animation});
        EXPECT_EQ(check.status, 0) << source << "\n" << check.out << check.err;

        // "wrote F (4,782 bytes: 1 mesh, 96 vertices, 188 triangles, 2 bones)"
        std::smatch counts;
        ASSERT_TRUE(
            std::regex_search(wrote.out, counts, std::regex(R"(([\d,]+) vertices?, ([\d,]+) triangles?)")))
            << wrote.out;
        auto number = [](std::string text)
        {
            text.erase(std::remove(text.begin(), text.end(), ','), text.end());
            return std::stoi(text);
        };
        const auto report = nlohmann::json::parse(run_quorv({"inspect", mesh, "--json"}).out);
        EXPECT_EQ(report["meshes"][0]["vertices"], number(counts[1])) << source;
        EXPECT_EQ(report["meshes"][0]["triangles"], number(counts[2])) << source;
        EXPECT_FALSE(report["meshes"][0]["bind_box"].is_null()) << source;

        const auto preview = run_quorv({"preview", mesh, "--animation", animation, "--frames", "2", "--size",
                                        "32x32", "-o", folder.file("p.png")});
        EXPECT_EQ(preview.status, 0) << source << preview.err;
    }
}

} // namespace
