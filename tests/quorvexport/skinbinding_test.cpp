#include "exporttest.h"

#include "hostsdk/sdk.h"
#include "quorvexport/exportmesh.h"
#include "quorvexport/exportstate.h"
#include "quorvexport/skinbinding.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

std::string bone_names(const ExportMesh& mesh)
{
    std::string names;
    for (int b = 0; b < mesh.bones.count(); ++b)
        names += std::string(b ? " " : "") + bone_name(*mesh.bones.data()[b]);
    return names;
}

IPhysiqueExport* export_interface(PhysiqueModifier& physique)
{
    return static_cast<IPhysiqueExport*>(physique.GetInterface(I_PHYINTERFACE));
}

} // namespace

TEST(FindPhysiqueModifier, LooksDownThePipelineOfTheNodeOnly)
{
    Scene scene;
    SceneNode& node = scene.add_node("Node");
    SceneNode& child = scene.add_node("Child", &node);
    EXPECT_EQ(find_physique_modifier(nullptr), nullptr);
    EXPECT_EQ(find_physique_modifier(&node), nullptr); // no object
    // Two derived objects; the skin sits in the lower one, under another modifier.
    auto lower = std::make_unique<SceneDerivedObject>(std::make_unique<SceneTriObject>(SceneMesh(), scene.ledger()),
                                                      scene.ledger());
    lower->add_modifier(std::make_unique<SceneModifier>(Class_ID(7, 7)));
    Modifier& skin = lower->add_modifier(std::make_unique<PhysiqueModifier>());
    auto upper = std::make_unique<SceneDerivedObject>(std::move(lower), scene.ledger());
    upper->add_modifier(std::make_unique<SceneModifier>(Class_ID(0x100, 1)));
    node.set_object(std::move(upper));
    EXPECT_EQ(find_physique_modifier(&node), &skin);
    EXPECT_EQ(find_physique_modifier(&child), nullptr);
}

TEST(CollectBones, WalksFromTheMeshParentDepthFirstAncestorsFirst)
{
    Scene scene;
    SceneNode& outside = scene.add_node("Outside");
    SceneNode& group = scene.add_node("Group");
    SceneNode& hip = scene.add_node("Hip", &group);
    SceneNode& body = scene.add_node("Body", &group);
    SceneNode& leg = scene.add_node("Leg", &hip);
    SceneNode& arm = scene.add_node("Arm", &group);
    PhysiqueModifier physique;
    for (SceneNode* n : {&outside, &group, &hip, &leg, &arm, &body})
        physique.set_bind(n, TransMatrix(Point3(1, 0, 0)));
    IPhysiqueExport* skin = export_interface(physique);
    ExportMesh mesh;
    mesh.collect_bones(body.GetParentNode(), &body, skin);
    // The mesh node itself is never a bone, and nothing outside its parent's subtree is seen.
    EXPECT_EQ(bone_names(mesh), "Group Hip Leg Arm");
    EXPECT_EQ(mesh.bones.data()[2]->bind_tm.GetTrans(), Point3(1, 0, 0));
    physique.ReleaseInterface(I_PHYINTERFACE, skin);
}

TEST(CollectBones, SpecialCaseRules)
{
    struct Case
    {
        const char* what;
        int special;
        bool parent_bound;
        const char* root_name;
        const char* pelvis_name;
        const char* bones;
        bool pelvis_found;
    };
    const Case cases[] = {
        {"off: an unbound Bip01 is no bone", 0, true, "Bip01", "Bip01 Pelvis", "Hips Bip01 Pelvis", false},
        {"on: Bip01 takes its parent's bind", 1, true, "Bip01", "Bip01 Pelvis", "Hips Bip01 Bip01 Pelvis", true},
        {"on: identity when the parent is unbound", 1, false, "Bip01", "Bip01 Pelvis", "Bip01 Bip01 Pelvis", true},
        {"on: letter case is ignored", 1, true, "BIP01", "bip01 PELVIS", "Hips BIP01 bip01 PELVIS", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scene scene;
        SceneNode& hips = scene.add_node("Hips");
        SceneNode& bip = scene.add_node(c.root_name, &hips);
        SceneNode& pelvis = scene.add_node(c.pelvis_name, &bip);
        PhysiqueModifier physique;
        if (c.parent_bound)
            physique.set_bind(&hips, TransMatrix(Point3(0, 0, 9)));
        physique.set_bind(&pelvis, Matrix3(1));
        IPhysiqueExport* skin = export_interface(physique);
        special_case = c.special;
        special_case_node = nullptr;
        ExportMesh mesh;
        mesh.collect_bones(&scene.root(), nullptr, skin);
        EXPECT_EQ(bone_names(mesh), c.bones);
        EXPECT_EQ(special_case_node, c.pelvis_found ? &pelvis : nullptr);
        for (int b = 0; b < mesh.bones.count(); ++b)
            if (mesh.bones.data()[b]->node == &bip)
                EXPECT_EQ(mesh.bones.data()[b]->bind_tm.GetTrans(), c.parent_bound ? Point3(0, 0, 9) : Point3());
        physique.ReleaseInterface(I_PHYINTERFACE, skin);
        special_case = 0;
    }
}
