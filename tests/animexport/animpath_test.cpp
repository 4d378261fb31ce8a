// The Animation choice of the export driver: the file it writes and its name.
#include "animtest.h"

#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace
{

// Lists the folder itself without descending, by bare names; the set makes the directory's
// unspecified order irrelevant.
std::set<std::string> files_in(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST(AnimationPath, TheLastCharacterOfTheNameBecomesA)
{
    // Only the final character changes, whatever it is: "WALK.VN3" keeps its capitals before the
    // new "a", and "walk", having no extension, loses its own "k".
    const struct
    {
        const char* given;
        const char* written;
    } cases[] = {
        {"walk.vn3", "walk.vna"},
        {"walk.vna", "walk.vna"},
        {"WALK.VN3", "WALK.VNa"},
        {"walk", "wala"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.given);
        quorv_test::TempDir dir;
        auto scene = anim_test::scene_file("walk.json");
        ASSERT_EQ(anim_test::export_scene(*scene, dir.file(c.given), file_type_animation), 1);
        // Comparing the whole folder also proves that no file was left under the given name when
        // the two names differ.
        EXPECT_EQ(files_in(dir.path()), std::set<std::string>{c.written});
        const auto trees = anim_test::parse_animation_file(quorv_test::read_file(dir.file(c.written)));
        EXPECT_EQ(trees.size(), 1u);
    }
}
