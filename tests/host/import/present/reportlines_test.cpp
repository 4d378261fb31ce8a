// What an import tells the user is said once per subject, and no mesh is left out silently.
#include "host/import/present/importscene.h"
#include "host/import/present/reportlines.h"

#include <gtest/gtest.h>

namespace
{

TEST(ReportLines, TheSameSaidOfSeveralNodesBecomesOneLine)
{
    // Four cases in one list: the same words about Body0 and Body1, an exact repeat of Body0's
    // line, a Body1 line with other words, and a line without a node name said twice.
    std::vector<std::string> lines = {
        "Body0: bones added between the skeleton's root and its joints: Hips",
        "converted Y up to Z up: (x, y, z) becomes (x, -z, y)",
        "Body1: bones added between the skeleton's root and its joints: Hips",
        "Body0: bones added between the skeleton's root and its joints: Hips",
        "Body1: 3 vertices without weights bound to the skeleton's root Hips",
        "the scene has no mesh",
        "the scene has no mesh",
    };
    merge_report_lines(lines);
    // The joined line stands where its first part stood, and Body0, given twice, is named once.
    // The seven lines become four, in order of first appearance.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Body0, Body1: bones added between the skeleton's root and its joints: Hips",
                         "converted Y up to Z up: (x, y, z) becomes (x, -z, y)",
                         "Body1: 3 vertices without weights bound to the skeleton's root Hips",
                         "the scene has no mesh",
                     }));
}

// A joint, a skinned mesh and a mesh without a skin (a prop the skin does not hold).
source::Description joint_body_and_prop()
{
    source::Description d;
    d.nodes.resize(3);
    d.nodes[0].name = "Hips";
    d.nodes[1].name = "Body";
    d.nodes[1].mesh = 0;
    d.nodes[1].skin = 0;
    d.nodes[2].name = "Sword";
    d.nodes[2].mesh = 1;
    source::Primitive triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.indices = {0, 1, 2};
    // Copied before any weights are set, so the triangle used for Sword stays unweighted.
    source::Primitive skinned = triangle;
    skinned.influences = 1;
    // One influence for each of three vertices makes three entries. Each is a rank in the skin's
    // joint list, not a node index; here both are 0.
    skinned.joints = {0, 0, 0};
    skinned.weights = {1, 1, 1};
    d.meshes.push_back({"Body", {skinned}});
    d.meshes.push_back({"Sword", {triangle}});
    source::Skin skin;
    skin.joints = {0};
    skin.inverse_bind = {source::Mat4{}};
    d.skins.push_back(skin);
    return d;
}

TEST(ReportLines, AMeshThatIsNotExportedIsNamedInAWarningOnce)
{
    ImportReport report;
    ImportOptions options;
    // The returned scene is dropped, since only the report is checked.
    present_scene(joint_body_and_prop(), options, report);
    size_t named = 0;
    for (const std::string& warning : report.warnings)
        if (warning.rfind("Sword: a mesh without a skin is not exported", 0) == 0)
            ++named;
    // Counted rather than flagged, so a warning given twice fails too.
    EXPECT_EQ(named, 1u);
}

} // namespace
