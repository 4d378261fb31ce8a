// glTF curves evaluated as the file says: STEP holds, CUBICSPLINE follows its tangents
// (which Assimp does not keep), on the Khronos interpolation test scene.
#include "host/import/sceneloader.h"
#include "importhelpers.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using namespace import_test;

namespace
{

std::unique_ptr<Scene> import_clip(const char* clip, ImportReport& report)
{
    ImportOptions options;
    options.clip = clip;
    return import_scene_file(
        quorv_test::testdata_dir() + "/khronos/InterpolationTest/interpolation_test.gltf", options, report);
}

TEST(GltfCurves, CubicSplinesFollowTheirTangentsAndStepsHold)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";

    // Cube.008 rises from y 6.640117 (0 s) to 10 (5/12 s, tick 2000) with zero tangents:
    // the Hermite curve is the smoothstep 3s^2 - 2s^3, not the straight line.
    ImportReport report;
    auto cubic = import_clip("CubicSpline Translation", report);
    for (const std::string& warning : report.warnings)
        EXPECT_EQ(warning.find("cubic-spline"), std::string::npos) << warning;
    const PositionController& rise = *find_node(*cubic, "Cube.008")->controller()->position();
    const Point3 rest = find_node(*cubic, "Cube.008")->rest_position();
    const float s = 320.0f / 2000.0f;
    const float expected = 6.640117f + (10.0f - 6.640117f) * (3 * s * s - 2 * s * s * s);
    EXPECT_NEAR(rise.value_at(320, rest).z, expected, 1e-5f); // glTF's y is the host's z
    EXPECT_NEAR(rise.value_at(4000, rest).z, 6.0f, 1e-5f);    // the key at 5/6 s

    // Cube.006's STEP translation keys at 0, 11/24 and 5/6 s hold until the next key.
    ImportReport step_report;
    auto step = import_clip("Step Translation", step_report);
    const PositionController& hop = *find_node(*step, "Cube.006")->controller()->position();
    const Point3 step_rest = find_node(*step, "Cube.006")->rest_position();
    EXPECT_NEAR(hop.value_at(2080, step_rest).z, 6.665226f, 1e-5f);
    EXPECT_NEAR(hop.value_at(2240, step_rest).z, 10.0f, 1e-5f);
    EXPECT_NEAR(hop.value_at(3840, step_rest).z, 10.0f, 1e-5f);
    EXPECT_NEAR(hop.value_at(4000, step_rest).z, 6.0f, 1e-5f);
}

} // namespace
