#pragma once
// Reads a scene file by its extension: our JSON scene format, or glTF, FBX and COLLADA
// through the Assimp reader and the shared import steps. Both give the same scene model.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"
#include "host/import/json/jsonscene.h" // SceneError
#include "host/scene/scene.h"

#include <functional>
#include <memory>
#include <string>

struct LoadedScene
{
    std::unique_ptr<Scene> scene;
    ImportReport report; // empty for a JSON scene: it is taken exactly as written
};

// True for ".json" (letter case ignored).
bool is_json_scene_file(const std::string& path);

// A glTF file through our own reader, an FBX or COLLADA file through the Assimp reader, and
// either through the shared import steps, as load_scene reads those formats. Throws
// SceneError ("FILE: what is wrong").
std::unique_ptr<Scene> import_scene_file(const std::string& path, const ImportOptions& options,
                                         ImportReport& report);

// The description of a glTF, FBX or COLLADA file, read as load_scene reads it, for a caller
// that presents it more than once (scenesource.h). Throws SceneError as load_scene does.
// FBX and COLLADA are read in a supervised child process with these limits (supervise.h),
// and `meanwhile` is done while the child reads (the caller's own work; glTF is read in
// this process and does not do it).
source::Description read_scene_description(const std::string& path, const SuperviseLimits& limits = {},
                                           const std::function<void()>& meanwhile = {});

// Throws SceneError ("FILE: what is wrong") for a missing, unreadable, malformed or
// unsupported file; the options are those of the imported formats (a JSON scene has none).
LoadedScene load_scene(const std::string& path, const ImportOptions& options);
