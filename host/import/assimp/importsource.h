#pragma once
// What is checked about a scene file before Assimp reads it: that it exists, has a known
// format, that a glTF container is whole, and that every external file it refers to lies in
// the scene's own folder. For glTF it also reads what Assimp drops: each animation channel's
// interpolation.
#include <map>
#include <string>
#include <tuple>
#include <vector>

enum class SourceFormat
{
    gltf,
    fbx,
    collada,
};

// glTF interpolation of one channel part: (animation index, target node name, path), path
// being "translation", "rotation" or "scale"; values "LINEAR", "STEP", "CUBICSPLINE".
using ChannelKey = std::tuple<unsigned, std::string, std::string>;

// A glTF CUBICSPLINE curve as stored (Assimp keeps only its values): key times in seconds
// and, per key, width floats each of in-tangent, value and out-tangent.
struct CubicCurve
{
    std::vector<float> times;
    std::vector<float> data;
    int width = 3;
};

struct SourceFacts
{
    SourceFormat format = SourceFormat::gltf;
    std::map<ChannelKey, std::string> interpolation;
    std::map<ChannelKey, CubicCurve> cubic;
};

// Throws SceneError ("FILE: what is wrong") for a missing or unreadable file, an unknown
// extension, a truncated or malformed glTF container, or an external file outside the
// scene's folder (or missing).
SourceFacts check_scene_source(const std::string& path);

// True when file (as a scene refers to it, relative to folder) lies inside folder.
bool lies_in_folder(const std::string& folder, const std::string& file);
