#pragma once
// The JSON scene format: a scene described field by field, so that every answer the host
// gives a plug-in can be set exactly. docs/scene-format.md describes the format.
#include "host/import/description/sceneerror.h"
#include "host/scene/scene.h"

#include <memory>
#include <string>

// Reads the scene file at path; messages name the file as path spells it. Throws SceneError.
std::unique_ptr<Scene> load_json_scene_file(const std::string& path);

// Builds a scene from JSON text; file_name is the name messages give. Throws SceneError.
std::unique_ptr<Scene> parse_json_scene(const std::string& text, const std::string& file_name);
