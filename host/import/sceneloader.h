#pragma once
// Reads a scene file by its extension: our JSON scene format, or glTF, FBX and COLLADA
// through Assimp. Both give the same scene model.
#include "host/import/importoptions.h"
#include "host/import/json/jsonscene.h" // SceneError
#include "host/scene/scene.h"

#include <memory>
#include <string>

struct LoadedScene
{
    std::unique_ptr<Scene> scene;
    ImportReport report; // empty for a JSON scene: it is taken exactly as written
};

// True for ".json" (letter case ignored).
bool is_json_scene_file(const std::string& path);

// Throws SceneError ("FILE: what is wrong") for a missing, unreadable, malformed or
// unsupported file; the options are those of the Assimp importer (a JSON scene has none).
LoadedScene load_scene(const std::string& path, const ImportOptions& options);
