#pragma once
// Files the tools' tests look at, exported by the built quorv from small JSON scenes into a
// temporary folder: the walk (three bones, keys at different times per bone), the one-bone
// character, the turn (a child bone carried round by its parent) and "three" (three meshes,
// each with its own bone tree), each as a mesh file and an animation file.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <string>

namespace tools_test
{

class Exported
{
public:
    Exported()
    {
        const std::string walk =
            std::string(QUORV_SOURCE_DIR) + "/tests/quorvexport/animexport/scenes/walk.json";
        const std::string one = quorv_test::cli_scene("one-bone.json");
        const std::string turn = std::string(QUORV_TOOLS_DIR) + "/scenes/turn.json";
        const std::string three =
            std::string(QUORV_SOURCE_DIR) + "/tests/quorvexport/scenes/depth_first.json";
        for (const auto& [scene, name] : {std::pair{walk, "walk"}, std::pair{one, "one"},
                                          std::pair{turn, "turn"}, std::pair{three, "three"}})
        {
            const std::string out = folder.file(std::string(name) + ".vn3");
            EXPECT_EQ(quorv_test::run_quorv({"export", scene, "-o", out}).status, 0) << scene;
            EXPECT_EQ(quorv_test::run_quorv({"export", scene, "-o", out, "--type", "animation"}).status, 0)
                << scene;
        }
    }
    std::string file(const std::string& name) const { return folder.file(name); }

    quorv_test::TempDir folder;
};

} // namespace tools_test
