#include "animfixture.h"
#include "basic/alloc.h"
#include "basic/chunkreader.h"
#include "vornak/animobj.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace anim_test;

namespace
{

// "R(A(C),B)": each object by its user flag as a letter, children in chain order. Checks the
// parent links on the way.
std::string shape(const AnimObj* node)
{
    std::string out(1, static_cast<char>(node->user_flag()));
    if (!node->first_child())
        return out;
    out += "(";
    for (const AnimObj* child = node->first_child(); child; child = child->next_sibling())
    {
        EXPECT_EQ(child->parent(), node);
        out += (child == node->first_child() ? "" : ",") + shape(child);
    }
    return out + ")";
}

// The same, naming each object by its key count.
std::string key_shape(const AnimObj* node)
{
    std::string out = std::to_string(node->keys().count());
    if (!node->first_child())
        return out;
    out += "(";
    for (const AnimObj* child = node->first_child(); child; child = child->next_sibling())
    {
        EXPECT_EQ(child->parent(), node);
        out += (child == node->first_child() ? "" : ",") + key_shape(child);
    }
    return out + ")";
}

int count_objects(const AnimObj* root)
{
    int count = 0;
    std::vector<const AnimObj*> pending{root};
    while (!pending.empty())
    {
        const AnimObj* at = pending.back();
        pending.pop_back();
        ++count;
        if (at->first_child())
            pending.push_back(at->first_child());
        if (at != root && at->next_sibling())
            pending.push_back(at->next_sibling());
    }
    return count;
}

AnimObj* labelled(AnimObj* node, char label)
{
    node->set_user_flag(label);
    return node;
}

// R(A(C),B), made through new_child.
struct SmallTree
{
    SmallTree()
    {
        r = labelled(new AnimObj, 'R');
        a = labelled(r->new_child(), 'A');
        b = labelled(r->new_child(), 'B');
        c = labelled(a->new_child(), 'C');
    }
    ~SmallTree() { delete r; }
    AnimObj* r;
    AnimObj* a;
    AnimObj* b;
    AnimObj* c;
};

} // namespace

TEST(AnimObj, StartsEmpty)
{
    AnimObj node;
    EXPECT_EQ(node.duration(), 0.0f);
    EXPECT_EQ(node.keys().count(), 0);
    EXPECT_EQ(node.first_child(), nullptr);
    EXPECT_EQ(node.next_sibling(), nullptr);
    EXPECT_EQ(node.parent(), nullptr);
    EXPECT_EQ(node.user_flag(), 0);
}

TEST(AnimObj, AddChildAppendsAndRefusesASecondParentOrACycle)
{
    AnswerBoxes boxes(platform::id_ignore);
    SmallTree tree;
    EXPECT_EQ(shape(tree.r), "R(A(C),B)");

    AnimObj* other = labelled(new AnimObj, 'P');
    other->add_child(tree.a);
    EXPECT_EQ(boxes.debug_output, "Yikes! Adding child to multiple parents in AnimObj!!");
    EXPECT_EQ(shape(tree.r), "R(A(C),B)");
    EXPECT_EQ(shape(other), "P");

    boxes.debug_output.clear();
    other->add_child(nullptr);
    tree.c->add_child(tree.r); // the root under its own grandchild would be a loop
    tree.r->add_child(tree.r);
    EXPECT_EQ(shape(tree.r), "R(A(C),B)");
    EXPECT_EQ(boxes.debug_output.find("Yikes"), std::string::npos);
    delete other;
}

TEST(AnimObj, RemoveChildCutsTheOneLinkAndKeepsTheSubtree)
{
    struct Case
    {
        char from;
        char node; // 0: none, 'X': an object outside the tree
        bool found;
        const char* left;
        const char* removed;
    } cases[] = {
        {'R', 'A', true, "R(B)", "A(C)"},   // a first child: its next sibling moves up
        {'R', 'B', true, "R(A(C))", "B"},   // found in a sibling link
        {'R', 'C', true, "R(A,B)", "C"},    // found below the first child
        {'A', 'B', true, "R(A(C))", "B"},   // the search covers following siblings
        {'B', 'C', false, "R(A(C),B)", ""}, // but not earlier ones
        {'R', 'R', false, "R(A(C),B)", ""}, {'R', 'X', false, "R(A(C),B)", ""},
        {'R', 0, false, "R(A(C),B)", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.from) + " removes " + (c.node ? std::string(1, c.node) : "none"));
        SmallTree tree;
        AnimObj outside;
        auto pick = [&](char label) -> AnimObj*
        {
            switch (label)
            {
            case 'R':
                return tree.r;
            case 'A':
                return tree.a;
            case 'B':
                return tree.b;
            case 'C':
                return tree.c;
            case 'X':
                return &outside;
            default:
                return nullptr;
            }
        };
        AnimObj* node = pick(c.node);
        EXPECT_EQ(pick(c.from)->remove_child(node), c.found);
        EXPECT_EQ(shape(tree.r), c.left);
        if (c.found)
        {
            EXPECT_EQ(shape(node), c.removed);
            EXPECT_EQ(node->parent(), nullptr);
            EXPECT_EQ(node->next_sibling(), nullptr);
            delete node; // no longer owned by the tree
        }
    }
}

TEST(AnimObj, DestroysWholeTreesWithoutRecursion)
{
    // Deep enough that one stack frame per level would overflow the stack.
    const int depth = 200000;
    std::int32_t before = untracked_bytes();
    AnimObj* root = new AnimObj;
    AnimObj* at = root;
    for (int i = 0; i < depth; ++i)
        at = at->new_child();
    ASSERT_NE(at, nullptr);
    // A second deep chain hanging off the first child's sibling link, and a wide level.
    AnimObj* side = root->first_child()->first_child();
    for (int i = 0; i < 100; ++i)
        root->first_child()->new_child();
    for (int i = 0; i < depth; ++i)
        side = side->new_child();
    EXPECT_GT(untracked_bytes(), before);
    delete root;
    EXPECT_EQ(untracked_bytes(), before);
}

TEST(AnimObj, ReadsATreeInFileOrderAndStaysOnTheBoneChunk)
{
    // R(A(C),B) with 1, 2, 3 and 0 keys, then a second bone chunk under the root.
    Bytes file =
        parent(0, {bone(key_list({0.5f}), {bone(key_list({0.5f, 0.5f}), {bone(key_list({0.1f, 0.1f, 0.1f}))}),
                                           bone(key_list({}))}),
                   bone(key_list({1.0f}))});
    ChunkReader reader;
    ASSERT_EQ(reader.open(file.data(), static_cast<uint32_t>(file.size())), 0);
    ASSERT_TRUE(reader.enter());
    AnimObj root;
    EXPECT_EQ(root.read(reader), 0);
    EXPECT_EQ(key_shape(&root), "1(2(3),0)");
    EXPECT_EQ(reader.id(), 8);
    const AnimObj* b = root.first_child()->next_sibling();
    EXPECT_EQ(b->duration(), 0.0f); // a key list with count 0
    EXPECT_EQ(root.first_child()->first_child()->duration(), 300.0f);
    // Left on its own bone chunk: leaving goes on to the root's next sub-chunk.
    ASSERT_TRUE(reader.leave());
    ASSERT_TRUE(reader.enter());
    EXPECT_EQ(reader.data_size(), 8u + 4 + 36);
}

TEST(AnimObj, ReadsDeepAndWideFilesWithoutRecursion)
{
    // 10,000 bones nested one inside the other, each with an empty key list, then 100,000
    // siblings under one root.
    const std::uint32_t depth = 10000;
    const std::uint32_t level = 8 + 12; // a bone header and its empty key list
    Bytes deep;
    for (std::uint32_t i = 0; i < depth; ++i)
    {
        Bytes head = chunk(8, {}, 2);
        std::uint32_t size = (depth - i) * level;
        std::memcpy(head.data(), &size, 4);
        deep.insert(deep.end(), head.begin(), head.end());
        Bytes keys = key_list({});
        deep.insert(deep.end(), keys.begin(), keys.end());
    }
    Bytes wide = key_list({});
    for (int i = 0; i < 100000; ++i)
    {
        Bytes child = bone(key_list({}));
        wide.insert(wide.end(), child.begin(), child.end());
    }
    wide = chunk(8, wide, 0xFFFF);

    struct Case
    {
        const char* name;
        const Bytes* file;
        int objects;
    } cases[] = {{"deep", &deep, int(depth)}, {"wide", &wide, 100001}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::int32_t before = untracked_bytes();
        AnimObj* root = new AnimObj;
        {
            ChunkReader reader;
            ASSERT_EQ(reader.open(c.file->data(), static_cast<uint32_t>(c.file->size())), 0);
            EXPECT_EQ(root->read(reader), 0);
        }
        EXPECT_EQ(count_objects(root), c.objects);
        delete root;
        EXPECT_EQ(untracked_bytes(), before);
    }
}
