#include "host/cli/scenefailure.h"

CommandError scene_failure(const SceneError& error, const std::string& scene, const ImportOptions& options)
{
    // The importer names the missing clip as "FILE: no clip 'NAME' (...)".
    const std::string message = error.what();
    const std::string missing_clip = scene + ": no clip '" + options.clip + "'";
    const bool unknown_clip =
        !options.clip.empty() && message.compare(0, missing_clip.size(), missing_clip) == 0;
    return CommandError(unknown_clip ? exit_usage : exit_scene, message);
}
