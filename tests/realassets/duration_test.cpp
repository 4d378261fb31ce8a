// Every clip of every shared character plays for as long as the source's: the engine takes an
// animation's length from the root bone's keys, so the root must have keys at the range's
// start and at its end, the clip's end rounded up to the 30 Hz grid, even when the clip
// leaves the root still. The engine reads each key's duration truncated to whole
// milliseconds (33 ms for a 1/30 s step), so its length is what that truncation gives.
#include "quorvexport/animexport/animtest.h"

#include "basic/str.h"
#include "host/import/sceneloader.h"
#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"
#include "support/testcharacters.h"
#include "vornak/animmgr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double kStep = 1.0 / 30;

const std::vector<const char*> kCharacters =
    quorv_test::test_character_paths([](const quorv_test::TestCharacter& c) { return c.animated; });

// The engine's per-key truncation of a duration in seconds (single precision, as it reads it).
int32_t engine_milliseconds(float seconds)
{
    return static_cast<int32_t>(seconds * 1000.0f);
}

void check_clip(const std::string& path, size_t clip)
{
    ImportOptions options;
    options.clip = std::to_string(clip);
    ImportReport report;
    std::unique_ptr<Scene> scene = import_scene_file(path, options, report);
    const double length = report.clips[clip].seconds;

    quorv_test::TempDir dir;
    {
        anim_test::BoxDriver boxes; // any message box fails the test
        ASSERT_EQ(anim_test::export_scene(*scene, dir.file("clip.vn3"), file_type_animation), 1);
    }
    const std::string bytes = quorv_test::read_file(dir.file("clip.vna"));
    const std::vector<anim_test::FileBone> trees = anim_test::parse_animation_file(bytes);
    ASSERT_FALSE(trees.empty());
    const std::vector<anim_test::FileKey>& keys = trees[0].keys;
    ASSERT_GE(keys.size(), length > 0 ? 2u : 1u) << "the root keeps keys at both ends of the range";

    // Key k lies at the sum of the durations before it; the last one's duration is one step.
    double last_key = 0;
    double total = 0;
    int32_t expected_ms = 0;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        if (k + 1 < keys.size())
            last_key += keys[k].duration;
        total += keys[k].duration;
        expected_ms += engine_milliseconds(keys[k].duration);
    }
    // The range in whole ticks (4800 a second), its end rounded up to the 160-tick grid.
    const long long ticks = std::llround(length * 4800);
    const double rounded_end = double((ticks + 159) / 160 * 160) / 4800;
    EXPECT_NEAR(last_key, rounded_end, 1e-4) << "the root's last key is at the clip's end on the grid";
    EXPECT_GE(total, length - 1e-5);
    EXPECT_LT(total, length + 2 * kStep);

    AnimManager manager;
    const int slot = manager.add_animation(String("clip.vna"), 1);
    ASSERT_EQ(manager.load_block(slot, bytes.data(), uint32_t(bytes.size())), 0);
    EXPECT_EQ(manager.duration(slot), expected_ms);
    std::printf("%s clip %zu: %.4f s long, root keys %zu, written %.4f s, engine %d ms\n", path.c_str(), clip,
                length, keys.size(), total, manager.duration(slot));
}

TEST(ClipDurations, EveryClipOfEverySharedCharacterLastsAsLongAsTheSource)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const char* character : kCharacters)
    {
        const std::string path = quorv_test::testdata_dir() + "/" + character;
        ImportReport report;
        ImportOptions options;
        options.bake_clip = false;
        import_scene_file(path, options, report);
        for (size_t clip = 0; clip < report.clips.size(); ++clip)
        {
            SCOPED_TRACE(std::string(character) + " clip " + std::to_string(clip));
            check_clip(path, clip);
        }
    }
}

} // namespace
