/*
 * Checks how AnimManager turns animation files into key trees, box lists, durations and slice
 * counts, and how it copes with missing, cut or inconsistent ones. Most tests build a file in
 * memory from nested chunks, add a slot and hand the bytes to load_block; others go through load
 * or the load queue by file name. A load returns 0 when the file was accepted and 1 when it was
 * missing or faulty, and what was read before a fault can stay in the slot. AnswerBoxes stands in
 * for the user and collects the debugger output wherever a test expects a report.
 */
#include "animfixture.h"
#include "basic/chunkreader.h"
#include "basic/processobjects.h"
#include "basic/str.h"
#include "support/tempdir.h"
#include "vornak/animmgr.h"
#include "vornak/animobj.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace anim_test;

namespace
{

// Only a label for slots filled from memory: load_block gets the bytes directly, so no file of
// this name has to exist.
const char* const walk_name = "anim/walk.vna";

// One bone with three keys, every byte written out: durations 0.5, 0.25 and 0.0333333 s.
//   key 0: rotation (0, 0, 0.7071068, 0.7071068), translation (1, 2, 3), fourth value 0
//   key 1: rotation (0.5, 0.5, 0.5, 0.5), translation (-1, 0, 4), fourth value 0.5
//   key 2: rotation (0, 0, 0, 1), translation (0, 0, 0), fourth value 0
const char* const hand_keys = "03 00 00 00 "
                              "00 00 00 3f  00 00 00 00  00 00 00 00  f4 04 35 3f  f4 04 35 3f "
                              "00 00 80 3f  00 00 00 40  00 00 40 40  00 00 00 00 "
                              "00 00 80 3e  00 00 00 3f  00 00 00 3f  00 00 00 3f  00 00 00 3f "
                              "00 00 80 bf  00 00 00 00  00 00 80 40  00 00 00 3f "
                              "80 88 08 3d  00 00 00 00  00 00 00 00  00 00 00 00  00 00 80 3f "
                              "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00";
const char* const hand_file_headers = "88 00 00 00  00 00  01 00 "  // chunk 0: 136 bytes, one sub-chunk
                                      "80 00 00 00  08 00  01 00 "  // chunk 8: 128 bytes, its key list
                                      "78 00 00 00  07 00  00 00 "; // chunk 7: 120 bytes

// The sizes nest: a count of 4 bytes and three records of 36 make 112, and each of the three
// 8-byte headers adds to that, giving 120, 128 and 136.
Bytes hand_file()
{
    return hex((std::string(hand_file_headers) + hand_keys).c_str());
}

// Loads `file` into a new slot of `manager` from an exact-size heap copy; the load's result.
int load_bytes(AnimManager& manager, const Bytes& file, bool looping = true, const char* name = walk_name)
{
    int slot = manager.add_animation(String(name), looping ? 1 : 0);
    // The copy is freed when this function returns, before the tests look at the tree, so the
    // address sanitizer would also report a tree that still pointed into the file's bytes.
    auto block = exact_copy(file, file.size());
    return manager.load_block(slot, block.get(), static_cast<std::uint32_t>(file.size()));
}

std::vector<int> key_times(const AnimObj* node)
{
    std::vector<int> times;
    for (int k = 0; k < node->keys().count(); ++k)
        times.push_back(node->keys().at(k).time);
    return times;
}

// A file with boxes before and after the bone trees, R(A(C),B) first and another tree after.
Bytes full_file()
{
    // The first tree has two keys, the second three, so a test can tell which one was taken. B has
    // an empty key list, and the box lists hold one and two boxes, so both the order and the
    // joining of lists can be seen.
    return parent(0,
                  {box_list({{1, 2, 3, 2, 4, 4}}),
                   bone(key_list({0.5f, 0.25f}),
                        {bone(key_list({0.1f}), {bone(key_list({0.2f}))}), bone(key_list({}))}),
                   bone(key_list({1.0f, 1.0f, 1.0f})), box_list({{-1, 0, 0, 6, 0, 8}, {0, 0, 0, 0, 0, 0}})});
}

} // namespace

TEST(AnimManager, ReadsAHandBuiltFileByteForByte)
{
    Bytes file = hand_file();
    ASSERT_EQ(file.size(), 136u);
    // The test's chunk builder frames the same payload with the same headers.
    EXPECT_EQ(parent(0, {bone(chunk(7, hex(hand_keys)))}), file);

    AnimManager manager;
    EXPECT_EQ(load_bytes(manager, file), 0);
    const AnimObj* root = manager.tree(0);
    ASSERT_NE(root, nullptr);
    // A key's time is the running sum of the durations up to and including its own, in whole
    // milliseconds: 500, then 500 + 250, then 750 + 33.
    EXPECT_EQ(key_times(root), (std::vector<int>{500, 750, 783}));
    EXPECT_EQ(root->duration(), 783.0f);
    EXPECT_EQ(root->first_child(), nullptr);
    const float rotations[3][4] = {{0, 0, 0.7071068f, 0.7071068f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}};
    const float translations[3][4] = {{1, 2, 3, 0}, {-1, 0, 4, 0.5f}, {0, 0, 0, 0}};
    for (int k = 0; k < 3; ++k)
    {
        const AnimKey& key = root->keys().at(k);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(key.rotation[i], rotations[k][i]) << "key " << k << " rotation " << i;
            EXPECT_EQ(key.translation[i], translations[k][i]) << "key " << k << " translation " << i;
        }
        // A record in the file holds a duration, four rotation and four translation values but no
        // scale, so the loader has to supply 1 on each axis.
        EXPECT_EQ(key.scale[0], 1.0f);
        EXPECT_EQ(key.scale[1], 1.0f);
        EXPECT_EQ(key.scale[2], 1.0f);
        EXPECT_EQ(key.presence, 30);
    }
    EXPECT_EQ(manager.duration(0), 783);
    // Here (783 * 3 + 3) / 200 is 2352 / 200, which integer division cuts to 11.
    EXPECT_EQ(manager.slice_count(0), (783 * 3 + 3) / 200);
    // The name is emptied by a load; that is how a later load of the same slot knows there is
    // nothing left to do.
    EXPECT_TRUE(manager.name(0).is_empty());
}

TEST(AnimManager, LoadsTheFileItNamesOnceThroughTheMapping)
{
    quorv_test::TempDir dir(true);
    Bytes file = hand_file();
    quorv_test::write_file("walk.vna", std::string(file.begin(), file.end()));
    AnimManager manager;
    int slot = manager.add_animation(String("walk.vna"), 0);
    EXPECT_EQ(manager.load(slot), 0);
    ASSERT_NE(manager.tree(slot), nullptr);
    // The slot was added as one-shot, so the last key takes the time of the key before it, 750
    // instead of 783, and the duration follows.
    EXPECT_EQ(key_times(manager.tree(slot)), (std::vector<int>{500, 750, 750}));
    EXPECT_EQ(manager.duration(slot), 750);
    // A second load finds the name empty and does nothing.
    const AnimObj* tree = manager.tree(slot);
    EXPECT_EQ(manager.load(slot), 0);
    // Comparing the addresses shows that the tree was neither dropped nor rebuilt.
    EXPECT_EQ(manager.tree(slot), tree);
}

TEST(AnimManager, MissingFileGivesTwoHundredMillisecondsAndThreeSlices)
{
    quorv_test::TempDir dir(true);
    AnswerBoxes boxes(platform::id_ignore);
    AnimManager manager;
    int slot = manager.add_animation(String("anim/none.vna"), 1);
    EXPECT_EQ(manager.load(slot), 1);
    EXPECT_EQ(manager.tree(slot), nullptr);
    EXPECT_EQ(manager.duration(slot), 200);
    EXPECT_EQ(manager.slice_count(slot), 3);
    EXPECT_EQ(boxes.debug_output, "anim/none.vna animation was not found.\n");
    EXPECT_STREQ(anim_manager_message().chars(), "anim/none.vna animation was not found.\n");
    // A missing file is reported through the debugger output and the kept message only, not with a
    // box.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(manager.load(slot), 0); // loaded already: no second message
    EXPECT_EQ(boxes.debug_output, "anim/none.vna animation was not found.\n");
}

TEST(AnimManager, LengthOfLoopingAndOneShotSlots)
{
    // The time is cut to whole milliseconds at each key, so three steps end at 99 and not at 100.
    // As a one-shot the same keys end at 66, because the last one repeats the time before it.
    const float step = 160.0f / 4800.0f; // 33 ms per key once truncated
    struct Case
    {
        const char* name;
        Bytes file;
        bool looping;
        int duration;
        std::vector<int> times;
    } cases[] = {
        {"three steps, looping", parent(0, {bone(key_list({step, step, step}))}), true, 99, {33, 66, 99}},
        {"three steps, one-shot", parent(0, {bone(key_list({step, step, step}))}), false, 66, {33, 66, 66}},
        {"hand durations, looping", hand_file(), true, 783, {500, 750, 783}},
        {"hand durations, one-shot", hand_file(), false, 750, {500, 750, 750}},
        // A lone key carries the time after the only sample, which sits at 0.
        {"one key, looping", parent(0, {bone(key_list({step}))}), true, 33, {33}},
        {"one key, one-shot", parent(0, {bone(key_list({step}))}), false, 0, {0}},
        {"no keys, looping", parent(0, {bone(key_list({}))}), true, 0, {}},
        {"no keys, one-shot", parent(0, {bone(key_list({}))}), false, 0, {}},
        {"zero length, one-shot", parent(0, {bone(key_list({0.0f, 0.0f}))}), false, 0, {0, 0}},
        {"no bone tree", parent(0, {}), false, 200, {}},
    };
    AnimManager manager;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_bytes(manager, c.file, c.looping), 0);
        // All cases share one manager, and load_bytes adds a slot each time, so the newest slot is
        // the one just loaded.
        int slot = manager.slot_count() - 1;
        EXPECT_EQ(manager.duration(slot), c.duration);
        EXPECT_EQ(manager.slice_count(slot), (c.duration * 3 + 3) / 200);
        // The case without a bone tree has no node to read times from; it is checked by its 200 ms
        // duration alone.
        if (manager.tree(slot))
        {
            EXPECT_EQ(key_times(manager.tree(slot)), c.times);
        }
    }
}

TEST(AnimManager, SliceCountsOfVeryLongAnimationsDoNotWrap)
{
    // Past about 16.5 days the 32-bit (duration * 3 + 3) wraps: the count must keep growing
    // up to the longest length a key time holds (2^31 ms, 24.8 days).
    const float seconds[] = {1.0e6f, 1.4e6f, 1.5e6f, 2.0e6f, 2.147e6f};
    AnimManager manager;
    std::int32_t previous = 0;
    for (float length : seconds)
    {
        SCOPED_TRACE(length);
        ASSERT_EQ(load_bytes(manager, parent(0, {bone(key_list({length}))})), 0);
        const int slot = manager.slot_count() - 1;
        // Taken into 64 bits so that the expected value cannot wrap as well: 1.5e6 seconds are
        // 1.5e9 ms, and three times that is 4.5e9, more than the 4,294,967,295 that 32 bits hold.
        const std::int64_t duration = manager.duration(slot);
        EXPECT_EQ(manager.slice_count(slot), (duration * 3 + 3) / 200);
        EXPECT_GT(manager.slice_count(slot), previous);
        previous = manager.slice_count(slot);
    }
    // The longest length, about 2.147e9 ms, comes to roughly 32.2 million slices; a wrapped
    // product would fall far below this bound.
    EXPECT_GT(previous, 32000000);
    // Negative durations sum to a negative length: no slices.
    ASSERT_EQ(load_bytes(manager, parent(0, {bone(key_list({-5.0f}))})), 0);
    EXPECT_EQ(manager.duration(manager.slot_count() - 1), -5000);
    // The plain formula would give (-15000 + 3) / 200, that is -74, so the count has to be held at
    // 0 for negative lengths.
    EXPECT_EQ(manager.slice_count(manager.slot_count() - 1), 0);
}

TEST(AnimManager, TheDamagedFilesWithHugeKeyDurationsLoadWithSensibleCounts)
{
    // The files come from a directory outside this tree, so the test is skipped where that
    // directory is not present.
    const std::string bad = quorv_test::testdata_dir();
    if (bad.empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const char* name : {"animation-huge-key-duration.vna", "simpleskin-huge-key-duration.vna"})
    {
        SCOPED_TRACE(name);
        const std::string bytes = quorv_test::read_file(bad + "/bad/" + name);
        ASSERT_FALSE(bytes.empty());
        AnimManager manager;
        const int slot = manager.add_animation(String(name), 1);
        auto block = exact_copy(Bytes(bytes.begin(), bytes.end()), bytes.size());
        // The result is deliberately not compared. What matters is that the load ends and that the
        // slice count still agrees with whatever duration came out of the file.
        manager.load_block(slot, block.get(), static_cast<std::uint32_t>(bytes.size()));
        const std::int64_t duration = manager.duration(slot);
        EXPECT_EQ(manager.slice_count(slot), duration > 0 ? (duration * 3 + 3) / 200 : 0);
    }
}

TEST(AnimManager, UsesTheFirstBoneTreeAndEveryBoxList)
{
    AnimManager manager;
    EXPECT_EQ(load_bytes(manager, full_file()), 0);
    const AnimObj* root = manager.tree(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(key_times(root), (std::vector<int>{500, 750}));
    ASSERT_NE(root->first_child(), nullptr);
    EXPECT_EQ(key_times(root->first_child()), (std::vector<int>{100}));
    // The two root-level trees must not be chained as siblings. If the second were taken instead,
    // the times above would be 1000, 2000 and 3000.
    EXPECT_EQ(root->next_sibling(), nullptr); // the second tree is not read
    EXPECT_EQ(manager.duration(0), 750);

    // The radius is half the diagonal of the box: size (2, 4, 4) has a diagonal of 6 and radius 3,
    // size (6, 0, 8) a diagonal of 10 and radius 5. The position plays no part in it.
    struct Expected
    {
        float position[3];
        float size[3];
        float radius;
    } expected[] = {{{1, 2, 3}, {2, 4, 4}, 3}, {{-1, 0, 0}, {6, 0, 8}, 5}, {{0, 0, 0}, {0, 0, 0}, 0}};
    ASSERT_EQ(manager.box_count(0), 3);
    for (int i = 0; i < 3; ++i)
    {
        const AnimBox* box = manager.box(0, i);
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_EQ(box->position[j], expected[i].position[j]) << "box " << i;
            EXPECT_EQ(box->size[j], expected[i].size[j]) << "box " << i;
        }
        EXPECT_FLOAT_EQ(box->radius, expected[i].radius) << "box " << i;
    }
    // The index one past the last box gives null.
    EXPECT_EQ(manager.box(0, 3), nullptr);
}

TEST(AnimManager, SlotsAndTheLoadQueue)
{
    quorv_test::TempDir dir(true);
    AnswerBoxes boxes(platform::id_ignore); // the missing files only write to the debugger
    AnimManager manager;
    // The loop counter doubles as the looping argument, so slot 0 is one-shot and slot 2 shows
    // that a value other than 1 also means looping.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(manager.add_animation(String(("none" + std::to_string(i)).c_str()), i), i);
    EXPECT_FALSE(manager.looping(0));
    EXPECT_TRUE(manager.looping(2));
    // A slot that has not been loaded has length 0, unlike one whose file was missing, which has
    // 200.
    EXPECT_EQ(manager.duration(0), 0);
    EXPECT_EQ(manager.slice_count(0), 0);
    // Slot numbers just outside the range on either side are accepted and answered with 0.
    EXPECT_EQ(manager.load(-1), 0);
    EXPECT_EQ(manager.load(10), 0);
    EXPECT_EQ(manager.duration(10), 0);

    for (int slot : {4, 7, 9})
        manager.request_load(slot);
    // The argument is the most loads to do in this call, so 0 leaves the queue as it was.
    manager.load_requested(0);
    EXPECT_EQ(manager.queued_count(), 3);
    // Requests are served in the order they were made: 4 and 7 are loaded and leave the queue, and
    // 9 moves up to its front. A missing file uses up one of the loads like a present one.
    manager.load_requested(2);
    EXPECT_TRUE(manager.name(4).is_empty());
    EXPECT_TRUE(manager.name(7).is_empty());
    EXPECT_STREQ(manager.name(9).chars(), "none9");
    ASSERT_EQ(manager.queued_count(), 1);
    EXPECT_EQ(manager.queued(0), 9);
    EXPECT_EQ(boxes.debug_output, "none4 animation was not found.\nnone7 animation was not found.\n");
    // Asking for more loads than are queued simply empties the queue.
    manager.load_requested(5);
    EXPECT_EQ(manager.queued_count(), 0);
    EXPECT_EQ(manager.duration(9), 200);
}

TEST(AnimManager, TruncatedFilesNeverReadOutside)
{
    AnswerBoxes boxes(platform::id_ignore);
    const Bytes file = full_file();
    // Every chunk header of the whole file, to cut the tree at a length with its sizes fixed
    // up, so the readers below the root meet the cut as well.
    std::vector<std::uint32_t> headers;
    {
        // Walks the tree depth first. Each successful enter notes a header, which lies 8 bytes
        // before the contents that data points to; when there is nothing more to enter, the walk
        // goes up one level. The loop ends at the root, where depth is 0 before it is decremented.
        ChunkReader reader;
        ASSERT_EQ(reader.open(file.data(), static_cast<std::uint32_t>(file.size())), 0);
        headers.push_back(0);
        int depth = 0;
        for (;;)
        {
            if (reader.enter())
            {
                headers.push_back(static_cast<std::uint32_t>(reader.data() - 8 - file.data()));
                ++depth;
            }
            else if (depth-- == 0 || !reader.leave())
                break;
        }
    }
    // One root, two box lists, and five bones with a key list each.
    ASSERT_EQ(headers.size(), 13u);

    AnimManager manager;
    // Each length is tried twice. First the plain cut, where the root still claims the full 456
    // bytes and the file is refused with nothing read; then a cut with corrected sizes, which gets
    // past the root and reaches the inner readers.
    for (std::size_t n = 0; n < file.size(); ++n)
    {
        SCOPED_TRACE("length " + std::to_string(n));
        auto block = exact_copy(file, n);
        int slot = manager.add_animation(String(walk_name), 1);
        EXPECT_EQ(manager.load_block(slot, block.get(), static_cast<std::uint32_t>(n)), 1);
        EXPECT_EQ(manager.tree(slot), nullptr);
        EXPECT_EQ(manager.duration(slot), 200);

        for (std::uint32_t at : headers)
        {
            // Only headers that lie wholly before the cut and whose chunk runs past it are
            // changed. At length 100 the root's size becomes 100, the first bone at 44 gets 56 and
            // its key list at 52 gets 48, while the box list, ending at 44, keeps its size. Two
            // size bytes are enough, since the file has 456 bytes.
            if (at + 8 <= n && at + file[at] + 256u * file[at + 1] > n)
            {
                std::uint32_t size = static_cast<std::uint32_t>(n) - at;
                std::memcpy(block.get() + at, &size, 4);
            }
        }
        slot = manager.add_animation(String(walk_name), 0);
        // No result is expected here; the exact-size block lets the address sanitizer catch a read
        // past the cut.
        manager.load_block(slot, block.get(), static_cast<std::uint32_t>(n));
    }
    // Only the first report shows a box; Ignore turned the check off.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(AnimManager, CountsAndSizesThatDoNotFitAreRefused)
{
    AnswerBoxes boxes(platform::id_ignore);
    // The count follows the 8-byte chunk header, in key lists and box lists alike. The bytes are
    // taken by value, so the list passed in can be used again for the next case.
    auto with_count = [](Bytes keys, std::uint32_t count)
    {
        std::memcpy(keys.data() + 8, &count, 4);
        return keys;
    };
    Bytes three = key_list({0.5f, 0.5f, 0.5f});
    Bytes child = bone(key_list({0.1f}));
    Bytes too_big = child;
    too_big[0] = static_cast<std::uint8_t>(too_big[0] + 1); // one byte past its parent
    Bytes too_small = child;
    // A chunk's size includes its own 8-byte header, so 7 is below the smallest possible one.
    too_small[0] = 7;
    // A root_keys of -1 means that no tree is expected. A key list with a bad count loses all its
    // keys, yet the bone and its children are still read; a child with a bad size is dropped,
    // while its parent's three keys stay.
    struct Case
    {
        const char* name;
        Bytes file;
        int root_keys;
        int children;
        int boxes;
    } cases[] = {
        {"key count one too many", parent(0, {bone(with_count(three, 4), {child})}), 0, 1, 0},
        {"key count negative", parent(0, {bone(with_count(three, 0xFFFFFFFF), {child})}), 0, 1, 0},
        {"key count huge", parent(0, {bone(with_count(three, 0x7FFFFFFF), {child})}), 0, 1, 0},
        {"key list without a count", parent(0, {bone(chunk(7, {1, 0}), {child})}), 0, 1, 0},
        {"bone without a key list", parent(0, {chunk(8, {})}), 0, 0, 0},
        {"child past its parent", parent(0, {bone(three, {too_big})}), 3, 0, 0},
        {"child below a header", parent(0, {bone(three, {too_small})}), 3, 0, 0},
        {"bytes after the last child", parent(0, {bone(three, {child, hex("01 02 03 04")})}), 3, 1, 0},
        {"box count one too many", parent(0, {bone(three), with_count(box_list({{1, 1, 1, 1, 1, 1}}), 2)}), 3,
         0, 0},
        {"box count negative", parent(0, {with_count(box_list({{1, 1, 1, 1, 1, 1}}), 0xFFFFFFF0)}), -1, 0, 0},
        {"box list without a count", parent(0, {chunk(10, {})}), -1, 0, 0},
        {"bytes after the last root chunk", parent(0, {bone(three), hex("05 06")}), 3, 0, 0},
        {"root chunk below a header", hex("04 00 00 00 00 00 00 00"), -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimManager manager;
        EXPECT_EQ(load_bytes(manager, c.file), 1);
        const AnimObj* root = manager.tree(0);
        if (c.root_keys < 0)
        {
            EXPECT_EQ(root, nullptr);
            EXPECT_EQ(manager.duration(0), 200);
        }
        else
        {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->keys().count(), c.root_keys);
            int children = 0;
            // Counts direct children only, along the sibling chain.
            for (const AnimObj* at = root->first_child(); at; at = at->next_sibling())
                ++children;
            EXPECT_EQ(children, c.children);
        }
        EXPECT_EQ(manager.box_count(0), c.boxes);
    }
}

TEST(AnimManager, InvalidAnimationFileIsRaisedAsAnErrorUntilTurnedOff)
{
    quorv_test::TempDir dir(true);         // wherever the reporter keeps its log
    AnswerBoxes boxes(platform::id_retry); // Retry: the check stays on
    // The two files differ by one chunk and lie on either side of the limit: 499 chunks under the
    // root are accepted, 500 are reported as invalid although the tree was read.
    Bytes bones_499, bones_500;
    {
        std::vector<Bytes> subs(500, bone(key_list({0.5f})));
        Bytes contents;
        for (int i = 0; i < 499; ++i)
            contents.insert(contents.end(), subs[i].begin(), subs[i].end());
        bones_499 = chunk(0, contents, 499);
        contents.insert(contents.end(), subs[499].begin(), subs[499].end());
        bones_500 = chunk(0, contents, 500);
    }
    struct Case
    {
        const char* name;
        Bytes file;
        bool invalid;
        bool tree;
        int boxes;
    } cases[] = {
        {"unknown chunk under the root", parent(0, {bone(key_list({0.5f})), chunk(99, {})}), true, true, 0},
        {"first chunk is a bone tree", bone(key_list({0.5f})), true, true, 0},
        {"first chunk is a box list", box_list({{1, 1, 1, 1, 1, 1}}), true, false, 1},
        {"499 chunks under the root", bones_499, false, true, 0},
        {"500 chunks under the root", bones_500, true, true, 0},
    };
    const std::string text_tail =
        "Invalid Animation File\n\n[Click RETRY to debug, IGNORE to turn this message "
        "off and continue]\n\nSafe to Ignore: UNLIKELY";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The driver outlives the cases, so its list is emptied to count the boxes of one load
        // only.
        boxes.shown.clear();
        AnimManager manager;
        EXPECT_EQ(load_bytes(manager, c.file, true, "anim/bad.vna"), c.invalid ? 1 : 0);
        EXPECT_EQ(manager.tree(0) != nullptr, c.tree); // what was read before stays
        EXPECT_EQ(manager.box_count(0), c.boxes);
        if (!c.invalid)
        {
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "VNK QUORV run time ERROR");
        // The file name runs straight into the message without a separator, in the box as well as
        // in the kept message, which lacks the advice about the buttons.
        EXPECT_EQ(boxes.shown[0].text, "anim/bad.vna" + text_tail);
        EXPECT_STREQ(anim_manager_message().chars(), "anim/bad.vnaInvalid Animation File");
    }

    // Ignore turns the check off: later invalid files still set the message, without a box.
    boxes.answer = platform::id_ignore;
    boxes.shown.clear();
    AnimManager manager;
    EXPECT_EQ(load_bytes(manager, bone(key_list({})), true, "first.vna"), 1);
    EXPECT_EQ(load_bytes(manager, bone(key_list({})), true, "second.vna"), 1);
    // The first load shows the box and gets Ignore as its answer; the second fails in the same way
    // but only replaces the message.
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_STREQ(anim_manager_message().chars(), "second.vnaInvalid Animation File");
}

TEST(AnimManager, ProcessWideManagerLivesWithTheStartUpRoutine)
{
    // Expects a process in which the manager has not been created yet. The slot is filled before
    // the start-up routine runs, and stopping must bring the pointer back to null.
    EXPECT_EQ(anim_manager(), nullptr);
    fill_anim_manager_slot();
    start_process_objects();
    ASSERT_NE(anim_manager(), nullptr);
    EXPECT_EQ(anim_manager()->slot_count(), 0); // the exporter registers nothing
    stop_process_objects();
    EXPECT_EQ(anim_manager(), nullptr);
}
