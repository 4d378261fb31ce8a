// Key reduction on the shared characters, as the engine plays the written files: each clip's
// animation file at the default key error against the one with every baked key, every vertex of
// every mesh posed from the files alone (host/tools/pose.h) and compared at every grid time.
#include "host/cli/runquorv.h"
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "support/rawbytes.h"
#include "support/tempdir.h"
#include "support/testcharacters.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{

double distance(const Vec3& a, const Vec3& b)
{
    double sum = 0;
    for (size_t i = 0; i < 3; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return std::sqrt(sum);
}

// One clip's two animation files against each other at every grid time, within what the
// report of the lighter one states.
void check_clip(const MeshFile& file, const WrittenFile& full, const WrittenFile& lean,
                const nlohmann::json& report)
{
    ASSERT_TRUE(full.animation && lean.animation);
    if (!report.contains("key_reduction"))
        return; // nothing baked to reduce
    const double stated = report["key_reduction"]["max"].get<double>();
    EXPECT_LE(stated, report["key_reduction"]["asked"].get<double>());
    ASSERT_EQ(full.animation->tree_count(), lean.animation->tree_count());
    const int trees = std::min(file.mesh_count(), full.animation->tree_count());
    double worst = 0, size = 0;
    for (int t = 0; t < trees; ++t)
    {
        const AnimObj& a = *full.animation->tree(t).engine;
        const AnimObj& b = *lean.animation->tree(t).engine;
        ASSERT_EQ(a.keys().count(), b.keys().count()) << "the root keeps every key";
        for (const Vec3& v : world_vertices(file, file.mesh(t), bind_world(file, file.mesh(t))))
            size = std::max(size, distance(v, Vec3{0, 0, 0}));
        // The full bake shows sample j at 33 (j + 1) ms; one more step shows the last held.
        for (int j = 0; j <= a.keys().count(); ++j)
        {
            const float at = float(33 * (j + 1));
            const std::vector<Vec3> p =
                world_vertices(file, file.mesh(t), posed_world(file, file.mesh(t), key_transforms(a, at)));
            const std::vector<Vec3> q =
                world_vertices(file, file.mesh(t), posed_world(file, file.mesh(t), key_transforms(b, at)));
            for (size_t v = 0; v < p.size(); ++v)
                worst = std::max(worst, distance(p[v], q[v]));
        }
    }
    // The files' keys and vertices are single precision; the bound is worked in double.
    EXPECT_LE(worst, stated + 1e-6 * std::max(1.0, size)) << "stated " << stated;
}

TEST(SharedKeyReduction, EveryVertexStaysWithinTheStatedErrorAtEveryGridTime)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const char* character :
         quorv_test::test_character_paths([](const quorv_test::TestCharacter& c) { return c.animated; }))
    {
        SCOPED_TRACE(character);
        const std::string scene = quorv_test::testdata_dir() + "/" + character;
        quorv_test::TempDir dir;
        ASSERT_EQ(quorv_test::run_quorv({"export", scene, "-o", dir.file("m.vn3"), "-q"}).status, 0);
        // Every clip, one at a time (a report measures one clip): as many as --clip all writes.
        std::filesystem::create_directories(dir.file("all"));
        ASSERT_EQ(quorv_test::run_quorv({"export", scene, "-o", dir.file("all/a.vna"), "--clip", "all", "-q"})
                      .status,
                  0);
        const auto clips = std::distance(std::filesystem::directory_iterator(dir.file("all")),
                                         std::filesystem::directory_iterator());
        const WrittenFile mesh = load_written_file(dir.file("m.vn3"));
        ASSERT_TRUE(mesh.mesh);
        for (long clip = 0; clip < clips; ++clip)
        {
            SCOPED_TRACE("clip " + std::to_string(clip));
            const std::string index = "index:" + std::to_string(clip);
            const std::string full = dir.file("full" + std::to_string(clip) + ".vna");
            const std::string lean = dir.file("lean" + std::to_string(clip) + ".vna");
            const std::string report = dir.file("r" + std::to_string(clip) + ".json");
            ASSERT_EQ(quorv_test::run_quorv(
                          {"export", scene, "-o", full, "--clip", index, "--key-error", "0", "-q"})
                          .status,
                      0);
            ASSERT_EQ(quorv_test::run_quorv(
                          {"export", scene, "-o", lean, "--clip", index, "--report", report, "-q"})
                          .status,
                      0);
            check_clip(*mesh.mesh, load_written_file(full), load_written_file(lean),
                       nlohmann::json::parse(quorv_test::read_file(report)));
        }
    }
}

} // namespace
