/*
 * Checks how the growable arrays change capacity, count and contents when elements are added,
 * removed, reserved or reached out of bounds. The growth test goes through a helper that records
 * each new capacity. The bounds and full-array tests line up answers in ReporterBoxes first,
 * because a failed check shows a box and acts on the button chosen. A site answered with Ignore
 * stays silent afterwards, so the order of the failing accesses matters. The last test uses String
 * elements to show what a slot keeps and that no text outlives its array.
 */
#include "basic/array.h"
#include "basic/objectarray.h"
#include "basic/simplearray.h"
#include "basic/str.h"
#include "reporterboxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const char bounds_caption[] = "VNK QUORV run time ERROR";

// Adds 0, 1, 2 and so on and collects a capacity just when an add changed it. The array must start
// empty, since each add is expected to return its own value as the index.
template <class A> std::vector<int> capacities_after_adds(A& array, int adds)
{
    std::vector<int> seen;
    for (int i = 0; i < adds; ++i)
    {
        int before = array.capacity();
        EXPECT_EQ(array.add(i), i);
        if (array.capacity() != before)
            seen.push_back(array.capacity());
    }
    return seen;
}

} // namespace

TEST(Array, GrowsByDoublingOrByItsStep)
{
    Array<int> doubling;
    // The first add takes the capacity from 0 to 4, the fifth to 8 and the ninth to 16.
    EXPECT_EQ(capacities_after_adds(doubling, 9), (std::vector<int>{4, 8, 16}));
    SimpleArray<int> stepped;
    stepped.init(5, 5);
    // The storage starts at 5, which is not recorded because no add caused it; the 6th, 11th and
    // 16th adds each gain 5 slots.
    EXPECT_EQ(capacities_after_adds(stepped, 16), (std::vector<int>{10, 15, 20}));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stepped.at(i), i);

    doubling.clear(); // step back to doubling, no storage
    EXPECT_EQ(doubling.capacity(), 0);
    EXPECT_EQ(doubling.add(7), 0);
    EXPECT_EQ(doubling.capacity(), 4);
    // Unlike clear, reset drops the count but keeps the storage.
    doubling.reset();
    EXPECT_EQ(doubling.count(), 0);
    EXPECT_EQ(doubling.capacity(), 4);
}

TEST(Array, BoundsAreCheckedAgainstTheCapacity)
{
    ReporterBoxes boxes;
    Array<int> array;
    array.add(10);
    array.add(11);
    EXPECT_EQ(array.at(2), 0); // past the count, inside the storage: no report

    boxes.expect_box(platform::id_retry); // keeps the site reporting
    // Two adds leave a capacity of 4, so 4 is the first index outside.
    int& spare = array.at(4);
    spare = 99;                            // a spare slot outside the storage takes the write
    boxes.expect_box(platform::id_ignore); // turns this site off
    // This reads 0, not the 99 just written through the earlier out-of-range reference.
    EXPECT_EQ(array.at(-1), 0);
    EXPECT_EQ(array.at(1000), 0); // silent now
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, bounds_caption);
    EXPECT_EQ(boxes.shown[0].text,
              "Array Index Out of Bounds\n\n[Click RETRY to debug, IGNORE to turn this message "
              "off and continue]\n\nSafe to Ignore: UNLIKELY");
    EXPECT_EQ(array.at(0), 10);
    EXPECT_EQ(array.at(1), 11);
    EXPECT_NE(boxes.debug_output.find("RUN TIME WARNING: Array Index Out of Bounds"), std::string::npos);

    // Each template has sites of its own: another one still reports.
    SimpleArray<int> simple;
    boxes.expect_box(platform::id_ignore);
    EXPECT_EQ(simple.at(0), 0);
}

TEST(Array, EnsureReserveCreateAndRemove)
{
    Array<int> array;
    // ensure takes an index: slot 9 must exist, so there are 10 slots and the count rises with
    // them.
    array.ensure(9);
    EXPECT_EQ(array.capacity(), 10);
    EXPECT_EQ(array.count(), 10);
    array.reserve(5); // already there: nothing
    EXPECT_EQ(array.capacity(), 10);
    array.reserve(12); // doubling: grows by the larger of the capacity and what is missing
    EXPECT_EQ(array.capacity(), 20);

    Array<int> sized;
    sized.create(3, true);
    EXPECT_EQ(sized.count(), 3);
    for (int i = 0; i < 3; ++i)
        sized.at(i) = 100 + i;
    // A negative amount asks for the array's own growth, here doubling from 3 to 6.
    sized.grow(-1);
    EXPECT_EQ(sized.capacity(), 6);
    EXPECT_EQ(sized.count(), 6); // auto-size: the count follows the capacity
    EXPECT_EQ(sized.at(2), 102);
    // All 6 slots count as used, so the add doubles the storage to 12 and the count follows to 12.
    EXPECT_EQ(sized.add(7), 6); // the new element lands inside the storage
    EXPECT_EQ(sized.at(6), 7);
    EXPECT_EQ(sized.count(), 12);

    Array<int> three;
    three.add(1);
    three.add(2);
    three.add(3);
    // remove searches for a value: taking out 1 leaves 2 and 3, where index 1 would have left 1
    // and 3. It returns the remaining count, which stays 2 when 42 is not found.
    EXPECT_EQ(three.remove(1), 2);
    EXPECT_EQ(three.at(0), 2);
    EXPECT_EQ(three.at(1), 3);
    EXPECT_EQ(three.remove(42), 2);

    Array<int> copy;
    copy.assign(three);
    EXPECT_EQ(copy.count(), 2);
    EXPECT_EQ(copy.capacity(), three.capacity());
    EXPECT_EQ(copy.at(1), 3);
}

TEST(Array, AddOnAFullArrayThatCannotGrowReportsAndWritesNothing)
{
    ReporterBoxes boxes;
    SimpleArray<short> fixed;
    // Two slots and a step of 0, so the third add has nowhere to go and returns -1.
    fixed.init(2, 0);
    EXPECT_EQ(fixed.add(1), 0);
    EXPECT_EQ(fixed.add(2), 1);
    boxes.expect_box(platform::id_ignore);
    EXPECT_EQ(fixed.add(3), -1);
    EXPECT_EQ(fixed.count(), 2);
    EXPECT_EQ(fixed.capacity(), 2);
    EXPECT_EQ(fixed.at(1), 2);
}

TEST(ObjectArray, ElementsMoveByAssignmentAndKeepTheirText)
{
    {
        ObjectArray<String> names;
        for (int i = 0; i < 9; ++i)
        {
            String name("bone");
            name.append(i);
            EXPECT_EQ(names.add(name), i);
        }
        EXPECT_EQ(names.capacity(), 16);
        // equals ignores case: the stored text is "bone8".
        EXPECT_TRUE(names.at(8).equals("BONE8"));
        EXPECT_TRUE(names.at(0).equals("bone0"));

        names.reset();
        int slot = names.add(); // the slot keeps what was left there
        EXPECT_TRUE(names.at(slot).equals("bone0"));
    }
    // The inner block has destroyed the array and the loop's strings before the count is read.
    EXPECT_EQ(String::live_count(), 0);
}
