/*
 * Checks the two ownership and ordering rules of the bone records behind an exported mesh. A
 * parent keeps its children as a linked list sorted by name, and a mesh frees its records through
 * its `bones` list alone, whatever else points at them. Real scene nodes supply the names, and a
 * count of allocated bytes shows whether a record was lost.
 */
#include "exporttest.h"

#include "basic/alloc.h"
#include "quorvexport/exportmesh.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The names of the children of `parent`, first_child then along next_sibling.
std::string child_names(const BoneRecord& parent)
{
    std::string names;
    for (const BoneRecord* c = parent.first_child; c; c = c->next_sibling)
        names += std::string(c == parent.first_child ? "" : " ") + bone_name(*c);
    return names;
}

} // namespace

TEST(BoneRecord, AddChildSortedKeepsByteOrderAndInsertionOrderForEqualNames)
{
    struct Case
    {
        std::vector<const char*> inserted;
        const char* expected;
    };
    // Names compare byte by byte, not as numbers: "Bone10" comes before "Bone2" because '1' is
    // less than '2'. In the four-name case the list grows as b, a b, a b c, a a b c. The empty
    // name sorts first, which leaves only the joining space before "x".
    const Case cases[] = {
        {{"Spine", "Head"}, "Head Spine"},
        {{"Head", "Spine"}, "Head Spine"},
        {{"arm", "Arm"}, "Arm arm"},            // an upper-case initial sorts first
        {{"b", "a", "c", "a"}, "a a b c"},      // the second "a" goes after the first
        {{"Bone10", "Bone2", "Bone1"}, "Bone1 Bone10 Bone2"},
        {{"", "x"}, " x"},
    };
    for (const Case& c : cases)
    {
        Scene scene;
        SceneNode& parent_node = scene.add_node("Parent");
        BoneRecord parent(&parent_node, Matrix3(1));
        std::vector<BoneRecord*> children;
        for (const char* name : c.inserted)
        {
            BoneRecord* child = new BoneRecord(&scene.add_node(name, &parent_node), Matrix3(1));
            parent.add_child_sorted(child, name);
            EXPECT_EQ(child->parent, &parent);
            children.push_back(child);
        }
        EXPECT_EQ(child_names(parent), c.expected);
        // Equal names: the first inserted comes first.
        if (c.inserted.size() == 4)
            EXPECT_EQ(parent.first_child, children[1]);
        // The parent only links its children and doesn't own them, so the test deletes each one.
        for (BoneRecord* child : children)
            delete child;
    }
}

TEST(ExportMesh, DestroyingReleasesEveryBoneOnceWhateverTheTree)
{
    Scene scene;
    SceneNode& a = scene.add_node("A");
    SceneNode& b = scene.add_node("B", &a);
    // Taken after the nodes exist, so the difference at the end comes from the mesh and its
    // records alone.
    const int32_t before = untracked_bytes();
    {
        ExportMesh* mesh = new ExportMesh;
        ASSERT_NE(mesh, nullptr);
        BoneRecord* ra = new BoneRecord(&a, Matrix3(1));
        BoneRecord* rb = new BoneRecord(&b, Matrix3(1));
        mesh->bones.add(ra);
        mesh->bones.add(rb);
        ra->add_child_sorted(rb, "B");
        // The same record is now reachable from `bones`, from its parent and twice from here, yet
        // must be deleted once.
        mesh->vert_bones.add(rb);
        mesh->vert_bones.add(rb);
        mesh->root_bone = ra;
        mesh->free_bones();
        EXPECT_EQ(mesh->bones.count(), 0);
        EXPECT_EQ(mesh->vert_bones.count(), 0);
        EXPECT_EQ(mesh->root_bone, nullptr);
        // Gives the destructor a record of its own to free, after free_bones has handled the first
        // two.
        mesh->bones.add(new BoneRecord(&a, Matrix3(1)));
        delete mesh;
    }
    EXPECT_EQ(untracked_bytes(), before);
}
