// A long key list's arithmetic is shared among threads; the file must be the one a single
// thread writes, byte for byte.
#include "animtest.h"

#include "quorvexport/quorvexport.h"
#include "support/tempdir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sched.h>

namespace
{

// Twenty seconds with a key at every grid time on the root and one of its two children, so
// that both the root's keys and a child's (its parent's inverse shared with the other child)
// come in lists long enough to be shared out.
std::unique_ptr<Scene> long_walk()
{
    auto scene = anim_test::scene_file("walk.json");
    const TimeValue end = 20 * 4800;
    for (size_t i = 0; i < scene->node_count(); ++i)
    {
        SceneNode& node = scene->node(i);
        if (node.name() != "Hips" && node.name() != "Spine")
            continue;
        TransformController* controller = node.edit_controller();
        for (TimeValue t = 0; t <= end; t += 160)
        {
            const float angle = 0.7f * std::sin(float(t) / 1900.0f) + (node.name() == "Hips" ? 0.3f : -0.2f);
            controller->rotation()->add_key(t, QFromAngAxis(angle, Point3(0.3f, 1.0f, 0.2f)));
            controller->position()->add_key(t, Point3(std::cos(float(t) / 2500.0f), 2.0f, 3.0f + angle));
        }
    }
    scene->set_animation_range(0, end);
    return scene;
}

std::string exported_animation(const std::string& path)
{
    auto scene = long_walk();
    anim_test::BoxDriver boxes;
    EXPECT_EQ(anim_test::export_scene(*scene, path, file_type_animation), 1);
    return quorv_test::read_file(path.substr(0, path.size() - 1) + "a");
}

} // namespace

TEST(SharedKeys, ThreadsWriteTheBytesOneThreadWrites)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one processor: every key is made on one thread anyway";
    quorv_test::TempDir dir;
    const std::string shared = exported_animation(dir.file("shared.vn3"));

    // On one processor the exporter starts no threads.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
        {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::string alone = exported_animation(dir.file("alone.vn3"));
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);

    ASSERT_GT(shared.size(), 2u * 600u * 36u); // two bones keyed at every grid time
    EXPECT_TRUE(shared == alone);
}
