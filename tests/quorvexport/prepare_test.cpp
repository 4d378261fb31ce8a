#include "exporttest.h"

#include "hostsdk/sdk.h"
#include "quorvexport/exportmesh.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

ExportVert vert(float x)
{
    ExportVert v;
    v.x = x;
    return v;
}

// A record over the given scene nodes as bones, with vertices bound to bones by index.
void fill(ExportMesh& mesh, const std::vector<SceneNode*>& bone_nodes, const std::vector<int>& vertex_bones,
          const std::vector<Matrix3>& binds = {})
{
    for (size_t b = 0; b < bone_nodes.size(); ++b)
        mesh.bones.add(new BoneRecord(bone_nodes[b], b < binds.size() ? binds[b] : Matrix3(1)));
    for (size_t j = 0; j < vertex_bones.size(); ++j)
    {
        mesh.verts.add(vert(float(j)));
        mesh.normals.add(Point3(float(j), 1, 0));
        mesh.uvs.add({float(j), 0});
        mesh.vert_bones.add(mesh.bones.data()[vertex_bones[j]]);
    }
}

std::vector<float> vert_xs(const ExportMesh& mesh)
{
    std::vector<float> xs;
    for (int i = 0; i < mesh.verts.count(); ++i)
        xs.push_back(mesh.verts.data()[i].x);
    return xs;
}

} // namespace

TEST(Prepare, GroupsVerticesByBoneAndRenumbersTheIndices)
{
    Scene scene;
    SceneNode& a = scene.add_node("A");
    SceneNode& b = scene.add_node("B");
    SceneNode& empty = scene.add_node("C");
    ExportMesh mesh;
    fill(mesh, {&a, &b, &empty}, {1, 0, 1});
    for (uint16_t i : {0, 1, 2})
        mesh.indices.add(i);
    ASSERT_EQ(mesh.prepare(), 0);
    EXPECT_EQ(vert_xs(mesh), (std::vector<float>{1, 0, 2}));
    EXPECT_EQ(mesh.uvs.data()[0].u, 1.0f);
    EXPECT_EQ(mesh.normals.data()[1].x, 0.0f);
    const BoneRecord& ra = *mesh.bones.data()[0];
    const BoneRecord& rb = *mesh.bones.data()[1];
    const BoneRecord& rc = *mesh.bones.data()[2];
    EXPECT_EQ(ra.first_vert, 0);
    EXPECT_EQ(ra.vert_count, 1);
    EXPECT_EQ(rb.first_vert, 1);
    EXPECT_EQ(rb.vert_count, 2);
    EXPECT_EQ(rc.first_vert, 3); // a bone with no vertices starts after those placed before it
    EXPECT_EQ(rc.vert_count, 0);
    EXPECT_EQ(mesh.indices.data()[0], 1);
    EXPECT_EQ(mesh.indices.data()[1], 0);
    EXPECT_EQ(mesh.indices.data()[2], 2);
    EXPECT_EQ(mesh.root_bone, mesh.bones.data()[0]);
}

TEST(Prepare, NormalsMoveIntoBoneSpaceWithoutRenormalising)
{
    struct Case
    {
        const char* what;
        Matrix3 bind;
        Point3 expected;
    };
    Matrix3 turned = RotateZMatrix(float(M_PI / 2)); // x goes to y
    turned.SetTrans(Point3(4, 5, 6));
    const Case cases[] = {
        {"pure translation", TransMatrix(Point3(7, 8, 9)), Point3(1, 1, 0)},
        {"uniform scale 2", ScaleMatrix(Point3(2, 2, 2)), Point3(0.5f, 0.5f, 0)},
        {"quarter turn about z", turned, Point3(1, -1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scene scene;
        ExportMesh mesh;
        fill(mesh, {&scene.add_node("A")}, {0, 0}, {c.bind});
        ASSERT_EQ(mesh.prepare(), 0);
        const Point3 n = mesh.normals.data()[1];
        EXPECT_NEAR(n.x, c.expected.x, 1e-6);
        EXPECT_NEAR(n.y, c.expected.y, 1e-6);
        EXPECT_NEAR(n.z, c.expected.z, 1e-6);
    }
}

TEST(Prepare, SiblingsAreLinkedByNameWhateverTheirOrderInBones)
{
    Scene scene;
    SceneNode& root = scene.add_node("Root");
    SceneNode& spine = scene.add_node("Spine", &root);
    SceneNode& head = scene.add_node("Head", &root);
    SceneNode& loose = scene.add_node("Loose"); // its parent is no bone
    ExportMesh mesh;
    fill(mesh, {&root, &spine, &head, &loose}, {});
    ASSERT_EQ(mesh.prepare(), 0);
    BoneRecord* r = mesh.bones.data()[0];
    EXPECT_EQ(mesh.root_bone, r);
    ASSERT_NE(r->first_child, nullptr);
    EXPECT_STREQ(bone_name(*r->first_child), "Head");
    ASSERT_NE(r->first_child->next_sibling, nullptr);
    EXPECT_STREQ(bone_name(*r->first_child->next_sibling), "Spine");
    EXPECT_EQ(r->first_child->next_sibling->next_sibling, nullptr);
    EXPECT_EQ(mesh.bones.data()[3]->parent, nullptr);
    EXPECT_EQ(r->parent, nullptr);
}

TEST(Prepare, RecordWithoutBonesEndsWithNoVerticesAndNoRoot)
{
    ExportMesh mesh;
    mesh.verts.add(vert(1));
    mesh.normals.add(Point3(0, 0, 1));
    mesh.uvs.add({0, 0});
    mesh.vert_bones.add(nullptr);
    mesh.indices.add(0);
    ASSERT_EQ(mesh.prepare(), 0);
    EXPECT_EQ(mesh.verts.count(), 0);
    EXPECT_EQ(mesh.root_bone, nullptr);
    EXPECT_EQ(mesh.indices.data()[0], 0); // an index to an unplaced vertex becomes 0
}

// The grouping and linking as first described: every vertex visited once per bone, every
// bone's parent searched linearly and children inserted one by one.
namespace
{

struct Prepared
{
    std::vector<float> xs;
    std::vector<uint16_t> indices;
    std::vector<std::string> tree; // per bone: parent, first child and next sibling names
    std::vector<int> runs;
};

Prepared reference_prepare(const std::vector<SceneNode*>& nodes, const std::vector<int>& vertex_bones,
                           const std::vector<uint16_t>& indices)
{
    ExportMesh mesh;
    fill(mesh, nodes, vertex_bones);
    std::vector<int> remap(vertex_bones.size());
    Prepared out;
    for (int b = 0; b < mesh.bones.count(); ++b)
    {
        BoneRecord* bone = mesh.bones.data()[b];
        bone->first_vert = int(out.xs.size());
        for (size_t j = 0; j < vertex_bones.size(); ++j)
            if (mesh.vert_bones.data()[j] == bone)
            {
                remap[j] = int(out.xs.size());
                out.xs.push_back(mesh.verts.data()[j].x);
            }
        bone->vert_count = int(out.xs.size()) - bone->first_vert;
        out.runs.push_back(bone->first_vert);
        out.runs.push_back(bone->vert_count);
    }
    for (uint16_t i : indices)
        out.indices.push_back(uint16_t(remap[i]));
    for (int b = 0; b < mesh.bones.count(); ++b)
    {
        BoneRecord* bone = mesh.bones.data()[b];
        INode* parent = bone->node->GetParentNode();
        for (int a = 0; a < mesh.bones.count(); ++a)
            if (mesh.bones.data()[a]->node == parent)
            {
                mesh.bones.data()[a]->add_child_sorted(bone, bone->node->GetName());
                break;
            }
    }
    for (int b = 0; b < mesh.bones.count(); ++b)
    {
        const BoneRecord* r = mesh.bones.data()[b];
        auto index_of = [&](const BoneRecord* x) {
            for (int i = 0; i < mesh.bones.count(); ++i)
                if (mesh.bones.data()[i] == x)
                    return std::to_string(i);
            return std::string("-");
        };
        out.tree.push_back(index_of(r->parent) + "/" + index_of(r->first_child) + "/" + index_of(r->next_sibling));
    }
    return out;
}

Prepared fast_prepare(const std::vector<SceneNode*>& nodes, const std::vector<int>& vertex_bones,
                      const std::vector<uint16_t>& indices)
{
    ExportMesh mesh;
    fill(mesh, nodes, vertex_bones);
    for (uint16_t i : indices)
        mesh.indices.add(i);
    EXPECT_EQ(mesh.prepare(), 0);
    Prepared out;
    out.xs = vert_xs(mesh);
    for (int k = 0; k < mesh.indices.count(); ++k)
        out.indices.push_back(mesh.indices.data()[k]);
    for (int b = 0; b < mesh.bones.count(); ++b)
    {
        const BoneRecord* r = mesh.bones.data()[b];
        out.runs.push_back(r->first_vert);
        out.runs.push_back(r->vert_count);
        auto index_of = [&](const BoneRecord* x) {
            for (int i = 0; i < mesh.bones.count(); ++i)
                if (mesh.bones.data()[i] == x)
                    return std::to_string(i);
            return std::string("-");
        };
        out.tree.push_back(index_of(r->parent) + "/" + index_of(r->first_child) + "/" + index_of(r->next_sibling));
    }
    return out;
}

} // namespace

TEST(Prepare, GivesTheSameRecordAsVisitingEveryVertexOncePerBone)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        Scene scene;
        std::vector<SceneNode*> nodes;
        // Random trees with repeated and case-differing names, bones listed in a shuffled order.
        const char* names[] = {"Arm", "arm", "Leg", "Head", "Spine", "Leg", "B", "a"};
        const int bone_count = 1 + int(random() % 40);
        std::vector<SceneNode*> all;
        for (int b = 0; b < bone_count; ++b)
        {
            SceneNode* parent = all.empty() || random() % 5 == 0 ? nullptr : all[random() % all.size()];
            all.push_back(&scene.add_node(names[random() % 8], parent));
        }
        nodes = all;
        std::shuffle(nodes.begin() + 1, nodes.end(), random);
        std::vector<int> vertex_bones(size_t(random() % 300));
        for (int& b : vertex_bones)
            b = int(random() % uint32_t(bone_count));
        std::vector<uint16_t> indices;
        for (size_t k = 0; k < vertex_bones.size(); ++k)
            indices.push_back(uint16_t(random() % vertex_bones.size()));
        const Prepared expected = reference_prepare(nodes, vertex_bones, indices);
        const Prepared actual = fast_prepare(nodes, vertex_bones, indices);
        EXPECT_EQ(actual.xs, expected.xs);
        EXPECT_EQ(actual.indices, expected.indices);
        EXPECT_EQ(actual.runs, expected.runs);
        EXPECT_EQ(actual.tree, expected.tree);
    }
}
