/*
 * Opens the scene a command works on, either straight from its file or as clips grafted from it
 * onto another scene's skeleton. Without a skeleton scene, a SceneSource reads the file itself.
 * Otherwise the bone map, the motion and the character are read in that order, and graft_motion
 * joins them into the description the SceneSource is built from. Each scene file passes the size
 * check before it is read.
 */
#include "host/cli/commands/motionsource.h"

#include "host/cli/commands/scenefailure.h"
#include "host/cli/options/inputlimit.h"
#include "host/import/present/skeletons.h"
#include "host/import/reshape/motiongraft.h"
#include "host/import/sceneloader.h"

#include <optional>

namespace
{

// Takes the path as an argument, so a failure names whichever of the two scenes could not be read.
source::Description read_checked(const std::string& path, const Settings& settings)
{
    check_input_size(path, settings.max_input_bytes);
    try
    {
        return read_scene_description(path, settings.import.reader_limits);
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, path, settings.import);
    }
}

} // namespace

std::unique_ptr<SceneSource> open_scene_source(const Settings& settings, std::vector<std::string>& notes,
                                               const std::function<void()>& while_reading, bool each_bone)
{
    // On this path notes and each_bone go unused, since nothing is grafted.
    if (settings.skeleton_scene.empty())
    {
        check_input_size(settings.scene, settings.max_input_bytes);
        try
        {
            return std::make_unique<SceneSource>(settings.scene, settings.import, while_reading);
        }
        catch (const SceneError& e)
        {
            throw scene_failure(e, settings.scene, settings.import);
        }
    }
    // The map first: a mistake in it is told before two scenes are read.
    std::optional<BoneMap> bone_map;
    if (!settings.bone_map.empty())
        try
        {
            bone_map = read_bone_map(settings.bone_map);
        }
        catch (const SceneError& e)
        {
            throw scene_failure(e, settings.scene, settings.import);
        }
    // Both files are read before the module loads: the FBX and COLLADA reader forks a child.
    const source::Description motion = read_checked(settings.scene, settings);
    const source::Description character = read_checked(settings.skeleton_scene, settings);
    GraftOptions options;
    options.strict_bones = settings.strict_bones;
    // Points into the local optional, which must stay alive until graft_motion has returned; null
    // means no map was given.
    options.bone_map = bone_map ? &*bone_map : nullptr;
    options.each_bone = each_bone;
    try
    {
        // The character comes first and supplies the bones, the motion second. The result still
        // carries settings.scene as its name, so later messages speak of the motion file.
        return std::make_unique<SceneSource>(
            settings.scene, graft_motion(character, skeleton_bones(character, settings.import.join_nested_skins), motion, options, notes),
            settings.import);
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, settings.scene, settings.import);
    }
}
