#include "host/cli/commands/scenefailure.h"

#include "host/import/reshape/bonemap.h"

CommandError scene_failure(const SceneError& error, const std::string& scene, const ImportOptions& options)
{
    // The importer names a missing clip as "FILE: no clip 'NAME' (...)" and a range the clip
    // does not reach as "FILE: --range ...": both are what the command line asked for.
    const std::string message = error.what();
    auto names = [&](const std::string& start) { return message.compare(0, start.size(), start) == 0; };
    const bool asked = !options.clip.empty() || options.has_range;
    const bool unknown_clip = asked && (names(scene + ": no clip '") || names(scene + ": --range "));
    // So is a --mesh pattern that matches no mesh node.
    const bool unknown_mesh = !options.mesh_patterns.empty() && names(scene + ": --mesh ");
    // A --bone-map that does not fit the files was named on the command line.
    if (dynamic_cast<const BoneMapError*>(&error))
        return CommandError(exit_usage, message);
    if (dynamic_cast<const MeshLimitError*>(&error))
        return CommandError(exit_export, message);
    return CommandError(unknown_clip || unknown_mesh ? exit_usage : exit_scene, message);
}
