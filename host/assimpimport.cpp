/*
 * Recognises scene files by extension, in upper or lower case alike, while the import call itself
 * ends in a SceneError that names the path.
 */
#include "host/assimpimport.h"

#include <algorithm>
#include <cctype>

bool is_assimp_scene_file(const std::string& path)
{
    std::string::size_type dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    // tolower is undefined for negative values, so each character goes in as unsigned.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "gltf" || ext == "glb" || ext == "fbx" || ext == "dae";
}

std::unique_ptr<Scene> import_assimp_scene(const std::string& path, const ImportOptions&, ImportReport&)
{
    throw SceneError(path + ": glTF, FBX and COLLADA scenes are not read by this build yet");
}
