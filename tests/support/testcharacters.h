#pragma once
// The shared third-party characters the suites export (their files, counts and licences are in
// MANIFEST.txt beside them), named once: a suite picks the ones its check applies to.
#include <vector>

namespace quorv_test
{

struct TestCharacter
{
    const char* path; // under testdata_dir()
    bool gltf;        // read by our glTF reader (else through Assimp)
    bool animated;    // holds a clip
    bool reference;   // comes with an independent evaluator's deformed meshes (ufbx/)
};

inline constexpr TestCharacter test_characters[] = {
    {"khronos/RiggedSimple/RiggedSimple.gltf", true, true, false},
    {"khronos/CesiumMan/CesiumMan.gltf", true, true, false},
    {"khronos/SimpleSkin/SimpleSkin.gltf", true, true, false},
    {"raylib/greenman/greenman.glb", true, true, false},
    {"assimp/fbx/animation_with_skeleton.fbx", false, true, false},
    {"assimp/fbx/huesitos.fbx", false, true, false},
    {"assimp/collada/box_nested_animation.dae", false, true, false},
    {"assimp/gltf/quad_skin.glb", true, false, false},
    {"ozz/pab/skeleton.fbx", false, true, false},
    {"ufbx/maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx", false, true, true},
    {"ufbx/blender_279_sausage/blender_279_sausage_7400_binary.fbx", false, true, true},
};

// The paths of the characters `keep` accepts, in the order above.
template <typename Keep> std::vector<const char*> test_character_paths(Keep keep)
{
    std::vector<const char*> paths;
    for (const TestCharacter& c : test_characters)
        if (keep(c))
            paths.push_back(c.path);
    return paths;
}

} // namespace quorv_test
