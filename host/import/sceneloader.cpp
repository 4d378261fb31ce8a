#include "host/import/sceneloader.h"

#include "host/import/assimp/assimploader.h"
#include "host/import/description/countlimits.h"
#include "host/import/description/hierarchydepth.h"
#include "host/import/description/inputfile.h"
#include "host/import/gltf/gltfreader.h"
#include "host/import/json/jsonscene.h"
#include "host/import/present/importscene.h"
#include "host/import/present/weldrecord.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace
{

std::string lower_extension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool is_gltf_scene_file(const std::string& path)
{
    const std::string ext = lower_extension(path);
    return ext == ".gltf" || ext == ".glb";
}

bool is_imported_scene_file(const std::string& path)
{
    const std::string ext = lower_extension(path);
    return is_gltf_scene_file(path) || ext == ".fbx" || ext == ".dae";
}

// A missing file is named as such before its format is looked at, whatever its name. Only a
// regular file is read (a FIFO would block every reader), and a .json, .fbx or .dae file is
// refused from its first bytes when they cannot begin one.
void check_scene_file(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        throw SceneError(path + ": no such file");
    if (std::filesystem::is_directory(status))
        throw SceneError(path + ": is a folder, not a scene file");
    const InputFile file(path);
    if (!file.valid())
        throw SceneError(path + ": " + file.why());
    if (file.size() == 0)
        throw SceneError(path + ": the file is empty");
    // The program's own outputs are not scenes, but a user holding one wants to see inside it.
    const std::string extension = lower_extension(path);
    if (extension == ".vn3" || extension == ".vna")
        throw SceneError(path + ": " + (extension == ".vn3" ? "a mesh file" : "an animation file") +
                         " written for the engine, not a scene (quorv inspect " + path +
                         " shows what it holds)");
    if (extension != ".json" && !is_imported_scene_file(path))
        throw SceneError(path + ": unknown scene format \"" + extension +
                         "\" (quorv reads .json, .gltf, .glb, .fbx and .dae)");
    const std::string fault = leading_bytes_fault(extension, file.leading_bytes(kLeadingBytes));
    if (!fault.empty())
        throw SceneError(path + ": " + fault);
}

} // namespace

bool is_json_scene_file(const std::string& path)
{
    return lower_extension(path) == ".json";
}

std::unique_ptr<Scene> import_scene_file(const std::string& path, const ImportOptions& options,
                                         ImportReport& report)
{
    // glTF never loads Assimp: the reader for FBX and COLLADA is a library of its own.
    auto description =
        std::make_shared<source::Description>(read_scene_description(path, options.reader_limits));
    std::unique_ptr<Scene> scene = present_scene(*description, options, report);
    // A scene presented in another unit keeps its scaled description already.
    if (report.source && !report.source->description)
        report.source->description = std::move(description);
    return scene;
}

source::Description read_scene_description(const std::string& path, const SuperviseLimits& limits,
                                           const std::function<void()>& meanwhile)
{
    check_scene_file(path);
    source::Description description =
        is_gltf_scene_file(path) ? read_gltf(path) : read_scene_supervised(path, limits, meanwhile);
    check_description_counts(description);
    check_hierarchy_depth(description);
    return description;
}

LoadedScene load_scene(const std::string& path, const ImportOptions& options)
{
    check_scene_file(path);
    LoadedScene loaded;
    if (is_json_scene_file(path))
        loaded.scene = load_json_scene_file(path);
    else
        loaded.scene = import_scene_file(path, options, loaded.report);
    return loaded;
}
