// What the import records of its source when asked: where each source vertex was welded, and
// each welded vertex's bone and offset, the way the rigid-skinning report finds it again.
#include "host/import/present/importscene.h"
#include "host/import/present/weldrecord.h"
#include "importhelpers.h"

#include <gtest/gtest.h>

namespace
{

source::Primitive primitive(std::vector<source::Vec3> positions, std::vector<uint16_t> joints)
{
    source::Primitive p;
    p.positions = std::move(positions);
    p.indices = {0, 1, 2};
    p.influences = 1;
    p.joints = std::move(joints);
    p.weights.assign(p.joints.size(), 1.0f);
    return p;
}

// Joints A (at the origin) and B (at z = 2) and one mesh of two primitives. The second
// primitive's first vertex repeats a vertex of the first (the same position and joint), its
// second lies there too but on the other joint. Z up, so that no axis turn enters.
source::Description two_primitives()
{
    source::Description d;
    d.path = "weld.gltf";
    d.up = source::Up::z;
    d.nodes.resize(3);
    d.nodes[0].name = "A";
    d.nodes[1].name = "B";
    d.nodes[1].parent = 0;
    d.nodes[1].translation = {0, 0, 2};
    d.nodes[1].matrix.m[14] = 2;
    d.nodes[2].name = "Body";
    d.nodes[2].mesh = 0;
    d.nodes[2].skin = 0;
    d.meshes.push_back({"Body",
                        {primitive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}),
                         primitive({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 0})}});
    source::Skin skin;
    skin.joints = {0, 1};
    skin.inverse_bind.resize(2);
    skin.inverse_bind[1].m[14] = -2;
    d.skins.push_back(skin);
    return d;
}

TEST(WeldRecord, EachSourceVertexNamesItsWeldedVertexWithItsBoneAndOffset)
{
    ImportOptions options;
    options.record_source = true;
    ImportReport report;
    const auto scene = present_scene(two_primitives(), options, report);
    ASSERT_TRUE(report.source);
    EXPECT_FALSE(report.source->turned);
    ASSERT_EQ(report.source->skins.size(), 1u);
    const SkinWeld& weld = report.source->skins[0];
    EXPECT_EQ(weld.node, 2);
    EXPECT_EQ(weld.primitives, (std::vector<size_t>{0, 1}));
    ASSERT_EQ(weld.vertex_of.size(), 2u);
    EXPECT_EQ(weld.vertex_of[0], (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(weld.vertex_of[1], (std::vector<unsigned>{1, 3, 4}));
    EXPECT_EQ(weld.bone, (std::vector<std::string>{"A", "A", "B", "B", "A"}));
    // Offsets in the bone's space: B's vertices lie 2 below it.
    const std::array<float, 3> offsets[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, -2}, {1, 0, -2}, {0, 0, 1}};
    ASSERT_EQ(weld.offset.size(), 5u);
    for (size_t v = 0; v < 5; ++v)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(weld.offset[v][i], offsets[v][i]) << "vertex " << v << " axis " << i;

    // The offsets are the ones the host's skin holds, bit for bit.
    PhysiqueModifier& skin = import_test::skin_of(*import_test::skinned_node(*scene));
    for (size_t v = 0; v < 5; ++v)
        EXPECT_EQ(skin.vertices[v]->offset.x, weld.offset[v][0]) << v;
}

TEST(WeldRecord, NothingIsKeptUnlessAsked)
{
    ImportReport report;
    present_scene(two_primitives(), ImportOptions{}, report);
    EXPECT_FALSE(report.source);
}

} // namespace
