#pragma once
// glTF 2.0 (.gltf, .glb), FBX and COLLADA (.dae) scenes, read through Assimp into the same
// scene model as the JSON format, so the plug-in sees no difference.
#include "host/import/importoptions.h"
#include "host/import/json/jsonscene.h"

#include <memory>
#include <string>

// True for the file extensions this importer reads (case-insensitive).
bool is_assimp_scene_file(const std::string& path);

// Reads the scene at path. Throws SceneError ("FILE: what is wrong") for a file that cannot
// be read, an unknown or corrupt format, a clip that does not exist, or external files
// outside the scene's folder.
std::unique_ptr<Scene> import_assimp_scene(const std::string& path, const ImportOptions& options,
                                           ImportReport& report);
