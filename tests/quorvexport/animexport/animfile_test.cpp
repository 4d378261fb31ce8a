// The animation file's bytes, computed by hand.
#include "animtest.h"

#include "basic/alloc.h"
#include "basic/chunkstream.h"
#include "platform/debugoutput.h"
#include "quorvexport/exportmesh.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

using anim_test::Bytes;

namespace
{

// R turned half round about z and moved to (4, 5, 6), bound at (1, 2, 3); its child C sits 2
// above it and is bound 2 above R's bind, so C never leaves its bind pose.
struct TwoBones
{
    // The order of the members matters: r and c refer to nodes made in scene, and c needs r as its
    // parent, so scene must be initialized first and r before c.
    Scene scene;
    SceneNode& r = anim_test::animated_node(scene, "R");
    SceneNode& c = anim_test::animated_node(scene, "C", &r);
    ExportMesh mesh;

    TwoBones()
    {
        r.set_rest_transform(Point3(4, 5, 6), Quat(0, 0, 1, 0), Point3(1, 1, 1));
        c.set_rest_transform(Point3(0, 0, 2), Quat(), Point3(1, 1, 1));
        BoneRecord* root = new BoneRecord(&r, TransMatrix(Point3(1, 2, 3)));
        BoneRecord* child = new BoneRecord(&c, TransMatrix(Point3(1, 2, 5)));
        mesh.bones.add(root);
        mesh.bones.add(child);
        // The list in mesh.bones does not by itself make a tree; the parent and child link and
        // root_bone do, and the export starts from root_bone.
        root->add_child_sorted(child, "C");
        mesh.root_bone = root;
        // The range covers one step of 160 ticks, which gives two keys, one at each end.
        scene.set_animation_range(0, 160);
    }
};

} // namespace

TEST(AnimationFile, TwoBonesOverOneStepAre192BytesByteForByte)
{
    TwoBones t;
    anim_test::BoxDriver boxes;
    // At 4800 ticks a second, 160 ticks are 1/30 of a second. Both keys store this step, not their
    // own time.
    const float step = 160.0f / 4800.0f;
    Bytes expected;
    expected.header(192, 0, 1);
    // The sizes nest, each including its 8-byte header: a key list is 8 + 4 for the count + 2 keys
    // of 36 bytes = 84, C is 8 + 84 = 92, R is 8 + 84 + 92 = 184, and the outer chunk is 192. R
    // counts two children, its key list and C.
    expected.header(184, 8, 2);
    // R: world (half turn, then (4, 5, 6)) after the inverse of its bind (1, 2, 3).
    expected.header(84, 7, 0).i32(2);
    // The world transform applies first and the inverse bind second, so the translation is (4, 5,
    // 6) - (1, 2, 3) = (3, 3, 3). The other order would turn the bind offset as well and give (5,
    // 7, 3).
    for (int k = 0; k < 2; ++k)
        expected.f32(step).f32(0).f32(0).f32(1).f32(0).f32(3).f32(3).f32(3).f32(0);
    // C: at its bind pose relative to R, so the identity.
    expected.header(92, 8, 1);
    expected.header(84, 7, 0).i32(2);
    for (int k = 0; k < 2; ++k)
        expected.f32(step).f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(0);
    // Checks the hand-made bytes first, so a slip in them is not taken for a fault of the export.
    ASSERT_EQ(expected.str().size(), 192u);
    EXPECT_EQ(anim_test::animation_file_of(t.mesh, t.scene), expected.str());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(AnimationFile, LastFloatOfAKeyRepeatsTheRotationX)
{
    TwoBones t;
    // The axis has an x part, so the second key gets a rotation x other than zero.
    t.r.edit_controller()->rotation()->add_key(160, QFromAngAxis(1.0f, Point3(1, 2, 3)));
    const auto files = anim_test::parse_animation_file(anim_test::animation_file_of(t.mesh, t.scene));
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files[0].keys.size(), 2u);
    const anim_test::FileKey& turned = files[0].keys[1];
    // If x were zero, the comparison below would also pass for a last float that is simply zero.
    EXPECT_NE(turned.rotation[0], 0.0f);
    EXPECT_EQ(turned.translation[3], turned.rotation[0]);
}

TEST(AnimationFile, MeshWithoutBoneTreeWritesNothing)
{
    Scene scene;
    ExportMesh mesh;
    // What remains is the outer chunk's bare header: 8 bytes, id 0, no children.
    EXPECT_EQ(anim_test::animation_file_of(mesh, scene), Bytes().header(8, 0, 0).str());
}

TEST(AnimationFile, KeysAreRelativeToTheParentBoneNotTheSceneParent)
{
    // C hangs below a helper H that is no bone; its parent bone is R.
    Scene scene;
    SceneNode& r = anim_test::animated_node(scene, "R");
    SceneNode& h = anim_test::animated_node(scene, "H", &r);
    SceneNode& c = anim_test::animated_node(scene, "C", &h);
    r.set_rest_transform(Point3(4, 5, 6), Quat(), Point3(1, 1, 1));
    h.set_rest_transform(Point3(0, 10, 0), Quat(), Point3(1, 1, 1));
    c.set_rest_transform(Point3(0, 0, 2), Quat(), Point3(1, 1, 1));
    ExportMesh mesh;
    BoneRecord* root = new BoneRecord(&r, TransMatrix(Point3(1, 2, 3)));
    // C stands at (0, 10, 0) + (0, 0, 2) = (0, 10, 2) from R, and its bind is (1, 12, 5) - (1, 2,
    // 3) = (0, 10, 2) from R's bind, so its key is the identity. Measured from H it would be (0,
    // 0, 2), and the key would show a shift of 10 in y.
    BoneRecord* child = new BoneRecord(&c, TransMatrix(Point3(1, 12, 5)));
    mesh.bones.add(root);
    mesh.bones.add(child);
    root->add_child_sorted(child, "C");
    mesh.root_bone = root;

    const auto files = anim_test::parse_animation_file(anim_test::animation_file_of(mesh, scene));
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files[0].children.size(), 1u);
    ASSERT_EQ(files[0].children[0].keys.size(), 1u);
    const anim_test::FileKey& key = files[0].children[0].keys[0];
    EXPECT_EQ(key.translation[0], 0.0f);
    EXPECT_EQ(key.translation[1], 0.0f);
    EXPECT_EQ(key.translation[2], 0.0f);
    EXPECT_EQ(key.rotation[3], 1.0f);
}

namespace
{

// Stands in for an allocator that has run out of memory.
void* refuse(std::size_t)
{
    return nullptr;
}

} // namespace

TEST(AnimationFile, KeysThatCannotBeHeldFailTheAnimationInsteadOfVanishing)
{
    quorv_test::TempDir dir(true);
    TwoBones t;
    ChunkStream stream;
    // Opened before the allocator is replaced, so memory taken here is not refused.
    ASSERT_EQ(stream.open(4096, 1024), 0);
    stream.chunk_begin(0);
    std::string debug;
    // The sink keeps a pointer to the local string, so it has to be removed before the string goes
    // away.
    platform::set_debug_sink([](const char* text, void* to) { *static_cast<std::string*>(to) += text; },
                             &debug);
    anim_test::BoxDriver boxes;
    // The array's own check says it could not grow; ignoring it silences that check.
    boxes.expect_box(platform::id_ignore, nullptr, "Array Index Out of Bounds");
    // The refusing allocator is in place for the one call under test and is taken out before the
    // checks run.
    const AllocFunctions previous = set_alloc_functions({refuse, nullptr, nullptr});
    const int status = t.mesh.write_animation(stream, &t.scene);
    set_alloc_functions(previous);
    platform::set_debug_sink(nullptr, nullptr);
    stream.chunk_end();
    EXPECT_EQ(status, 1);
    // The first bone that fails ends the animation: the driver writes nothing of it.
    EXPECT_NE(debug.find("QuorvExport: bone \"R\": not enough memory to hold its keys\n"), std::string::npos)
        << debug;
    EXPECT_EQ(debug.find("bone \"C\""), std::string::npos) << debug;
    // Empty means that the scripted box did come and that no other box did.
    EXPECT_EQ(boxes.problems(), "");
}

TEST(AnimationFile, MoreChildBonesThanAChunkCanCountAreRefused)
{
    Scene scene;
    SceneNode& root_node = anim_test::animated_node(scene, "Root");
    SceneNode& child_node = anim_test::animated_node(scene, "C", &root_node);
    // A chunk counts its children in 16 bits, and the key list takes one place: 65534 + 1 = 65535
    // still fits, while 65535 + 1 would wrap to 0.
    for (int children : {65534, 65535})
    {
        SCOPED_TRACE(children);
        ExportMesh mesh;
        BoneRecord* root = new BoneRecord(&root_node, Matrix3(1));
        mesh.bones.add(root);
        // Puts each child at the head of the sibling list by hand, so a link costs the same
        // however long the list is. The children can share one node because their number is what
        // matters here.
        for (int c = 0; c < children; ++c)
        {
            BoneRecord* child = new BoneRecord(&child_node, Matrix3(1));
            mesh.bones.add(child);
            child->parent = root;
            child->next_sibling = root->first_child;
            root->first_child = child;
        }
        mesh.root_bone = root;
        std::string debug;
        platform::set_debug_sink([](const char* text, void* to) { *static_cast<std::string*>(to) += text; },
                                 &debug);
        ChunkStream stream;
        ASSERT_EQ(stream.open(1 << 23, 1024), 0);
        stream.chunk_begin(0);
        const int result = mesh.write_animation(stream, &scene);
        stream.chunk_end();
        // The string belongs to this pass of the loop, so the sink must let go of it before the
        // next.
        platform::set_debug_sink(nullptr, nullptr);
        // In the accepted case the check skips the outer chunk's 8-byte header and the 4-byte size
        // of the root's chunk, which leaves the id and the child count.
        if (children == 65534)
        {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(debug, "");
            // The root's chunk 8 counts its key list and every child: 65535.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data()) + 8, 8).substr(4),
                      Bytes().u16(8).u16(65535).str());
        }
        else
        {
            // The refusal is reported through both the status and the debug text, so a caller can
            // see that the animation failed.
            EXPECT_EQ(result, 1);
            EXPECT_EQ(debug,
                      "QuorvExport: bone \"Root\" has 65535 child bones; at most 65534 fit the file\n");
        }
    }
}
