/*
 * Checks how the skin modifier hands out its export interfaces and keeps account of them. A caller
 * gets the export interface from the modifier, a context from that for the skinned node, and
 * vertex interfaces from the context, then gives them back in the reverse order. The modifier
 * counts what is still out and notes releases that match nothing, so the tests can tell an
 * exporter that forgets a release from one that releases twice.
 */
#include "host/scene/physique.h"
#include "host/scene/scene.h"

#include <gtest/gtest.h>

namespace
{

struct Skin
{
    Scene scene;
    // The references are initialised in declaration order, so scene has to stay above them.
    SceneNode& bone = scene.add_node("Bone");
    SceneNode& body = scene.add_node("Body");
    PhysiqueModifier physique;

    Skin()
    {
        physique.skinned_node = &body;
        physique.vertices.push_back(PhysiqueVertex{&bone, Point3(1, 2, 3)});
        physique.set_bind(&bone, TransMatrix(Point3(0, 0, 5)));
    }
};

TEST(PhysiqueModifier, CountsEveryInterfaceUntilItIsGivenBack)
{
    Skin skin;
    auto* phy = static_cast<IPhysiqueExport*>(skin.physique.GetInterface(I_PHYINTERFACE));
    ASSERT_NE(phy, nullptr);
    EXPECT_EQ(phy->GetContextInterface(&skin.bone), nullptr); // not the skinned node
    IPhyContextExport* context = phy->GetContextInterface(&skin.body);
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(skin.physique.converted_to_rigid());
    context->ConvertToRigid(1);
    EXPECT_TRUE(skin.physique.converted_to_rigid());
    // The requests refused here return null and add nothing to the count checked below.
    EXPECT_EQ(context->GetVertexInterface(0, 2), nullptr); // only rigid vertices are offered
    EXPECT_EQ(context->GetVertexInterface(1, RIGID_TYPE), nullptr);
    EXPECT_EQ(context->GetVertexInterface(-1, RIGID_TYPE), nullptr);
    IPhyVertexExport* vertex = context->GetVertexInterface(0, RIGID_TYPE);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->GetVertexType(), RIGID_TYPE);
    // One export interface, one context and one vertex.
    EXPECT_EQ(skin.physique.outstanding_interfaces(), 3);

    context->ReleaseVertexInterface(vertex);
    context->ReleaseVertexInterface(vertex); // twice
    phy->ReleaseContextInterface(context);
    skin.physique.ReleaseInterface(I_PHYINTERFACE, phy);
    skin.physique.ReleaseInterface(I_PHYINTERFACE, phy); // twice
    EXPECT_EQ(skin.physique.outstanding_interfaces(), 0);
    // Each second release is recorded as bad and leaves the outstanding count at 0 rather than
    // below it.
    EXPECT_EQ(skin.physique.bad_releases(), 2);
}

TEST(PhysiqueModifier, InterfacesCanBeWithheld)
{
    Skin skin;
    // Withholds only the context; the export interface is still given and still has to be
    // released.
    skin.physique.offers_context = false;
    auto* phy = static_cast<IPhysiqueExport*>(skin.physique.GetInterface(I_PHYINTERFACE));
    ASSERT_NE(phy, nullptr);
    EXPECT_EQ(phy->GetContextInterface(&skin.body), nullptr);
    skin.physique.ReleaseInterface(I_PHYINTERFACE, phy);
    EXPECT_EQ(skin.physique.GetInterface(0x1234), nullptr);
    skin.physique.offers_export_interface = false;
    EXPECT_EQ(skin.physique.GetInterface(I_PHYINTERFACE), nullptr);
    EXPECT_EQ(skin.physique.outstanding_interfaces(), 0);
}

TEST(PhysiqueModifier, UnreleasedInterfacesAreFreedWithTheModifier)
{
    // Run under the address sanitizer: nothing leaks or is freed twice.
    auto skin = std::make_unique<Skin>();
    auto* phy = static_cast<IPhysiqueExport*>(skin->physique.GetInterface(I_PHYINTERFACE));
    IPhyContextExport* context = phy->GetContextInterface(&skin->body);
    ASSERT_NE(context->GetVertexInterface(0, RIGID_TYPE), nullptr);
    skin.reset();
}

} // namespace
