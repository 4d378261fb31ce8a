#pragma once
// A glTF document checked before Assimp reads it, so that a corrupt file is refused with a
// message rather than read outside its buffers: every index names an existing object, the
// node tree has no cycle, every accessor fits its buffer view and buffer, the attributes of a
// primitive agree in count, triangle indices name existing vertices, joint indices existing
// joints, and animation outputs hold a value for every key.
#include "host/import/assimp/gltfbuffers.h"

#include <nlohmann/json.hpp>

#include <string>

// Throws SceneError ("PATH: what is wrong").
void check_gltf_document(const std::string& path, const nlohmann::json& document, GltfBuffers& buffers);
