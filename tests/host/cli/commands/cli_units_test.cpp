// One length rule for every format: metres by default, --units choosing another unit and
// --scale multiplying after it, as `quorv info` shows in each skinned mesh's size.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using quorv_test::run_quorv;

namespace
{

const std::string kWalker = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";

// The first skinned mesh's height and unit from `quorv info --json` with these options.
std::pair<double, std::string> height(const std::string& scene, std::vector<std::string> options)
{
    std::vector<std::string> arguments{"info", scene, "--json"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto run = run_quorv(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto report = nlohmann::json::parse(run.out);
    return {report["meshes"][0]["bounds"]["height"].get<double>(), report["length_unit"].get<std::string>()};
}

TEST(CliUnits, UnitsAndScaleMultiplyEveryLengthAsInfoShows)
{
    const auto [metres, unit] = height(kWalker, {});
    EXPECT_EQ(unit, "m");
    EXPECT_GT(metres, 1.0) << "the walker is a person-sized figure";
    EXPECT_LT(metres, 2.5);
    struct Case
    {
        std::vector<std::string> options;
        const char* unit;
        double factor; // over the height in metres
    };
    for (const Case& c :
         {Case{{"--units", "m"}, "m", 1.0}, Case{{"--units", "cm"}, "cm", 100.0},
          Case{{"--units", "mm"}, "mm", 1000.0}, Case{{"--units", "inch"}, "inch", 1 / 0.0254},
          Case{{"--units", "ft"}, "ft", 1 / 0.3048}, Case{{"--scale", "2"}, "m", 2.0},
          Case{{"--units=cm", "--scale=0.5"}, "cm", 50.0}})
    {
        SCOPED_TRACE(c.options.front());
        const auto [scaled, scaled_unit] = height(kWalker, c.options);
        EXPECT_EQ(scaled_unit, c.unit);
        EXPECT_NEAR(scaled, metres * c.factor, 1e-5 * metres * c.factor);
    }
}

// A glTF file is in metres already: the default export writes exactly what --units m writes,
// and another unit changes the file.
TEST(CliUnits, AGltfExportInMetresIsUnchangedByTheDefault)
{
    quorv_test::TempDir dir;
    ASSERT_EQ(run_quorv({"export", kWalker, "-q", "-o", dir.file("default.vn3")}).status, 0);
    ASSERT_EQ(run_quorv({"export", kWalker, "-q", "--units", "m", "-o", dir.file("metres.vn3")}).status, 0);
    ASSERT_EQ(run_quorv({"export", kWalker, "-q", "--units", "cm", "-o", dir.file("cm.vn3")}).status, 0);
    EXPECT_EQ(quorv_test::read_file(dir.file("default.vn3")), quorv_test::read_file(dir.file("metres.vn3")));
    EXPECT_NE(quorv_test::read_file(dir.file("default.vn3")), quorv_test::read_file(dir.file("cm.vn3")));
}

TEST(CliUnits, AJsonSceneAndBadValuesAreRefusedSayingWhy)
{
    const std::string json = quorv_test::cli_scene("one-bone.json");
    for (const char* command : {"info", "export"})
    {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments{command, json, "--units", "cm"};
        if (std::string(command) == "export")
            arguments.insert(arguments.end(), {"-o", "unused.vn3"});
        const auto run = run_quorv(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(json + ": --units: a JSON scene declares no length unit"), std::string::npos)
            << run.err;
    }
    EXPECT_EQ(run_quorv({"info", json, "--scale", "2"}).status, 1);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--units", "yard"},
                                                {"--scale", "0"},
                                                {"--scale", "-1"},
                                                {"--scale", "2x"},
                                                {"--scale", "nan"}})
    {
        const auto run = run_quorv({"info", kWalker, bad[0], bad[1]});
        EXPECT_EQ(run.status, 1) << bad[0] << " " << bad[1];
        EXPECT_NE(run.err.find(bad[0] + " " + bad[1] + ": expected"), std::string::npos) << run.err;
    }
}

// An FBX file in centimetres comes out in metres: the shared character stands about 1.8 m
// tall, where its file says 182.8 (centimetres).
TEST(CliUnits, AnFbxCharacterInCentimetresIsWrittenInMetres)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const std::string fbx = quorv_test::testdata_dir() + "/ozz/pab/skeleton.fbx";
    const auto [metres, unit] = height(fbx, {});
    EXPECT_EQ(unit, "m");
    EXPECT_NEAR(metres, 1.828, 0.01 * 1.828);
    EXPECT_NEAR(height(fbx, {"--units", "cm"}).first, 100 * metres, 1e-4 * 100 * metres);
    const auto text = run_quorv({"info", fbx});
    EXPECT_NE(text.out.find("lengths converted from centimetres to metres"), std::string::npos) << text.out;
}

} // namespace
