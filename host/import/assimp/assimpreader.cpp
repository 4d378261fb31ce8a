#include "host/import/assimp/assimpreader.h"

#include "host/import/assimp/assimpparts.h"
#include "host/import/assimp/importsource.h"
#include "host/import/assimp/sourcedepth.h"
#include "host/import/description/sceneerror.h"
#include "host/import/fbx/fbxversion.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>

namespace
{

// True when the file's first 16 MiB hold the text (a COLLADA file names its clips early).
bool file_mentions(const std::string& path, const char* text)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size_t(16) << 20, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes.find(text) != std::string::npos;
}

// Assimp's file access, held to the scene's folder: every other file it asks for is
// refused (and remembered, for the message).
class FolderIOSystem final : public Assimp::DefaultIOSystem
{
public:
    FolderIOSystem(std::string scene, std::string folder)
        : scene_(std::move(scene)), folder_(std::move(folder))
    {
    }

    bool Exists(const char* file) const override { return allowed(file) && DefaultIOSystem::Exists(file); }
    Assimp::IOStream* Open(const char* file, const char* mode) override
    {
        if (!allowed(file))
        {
            refused_ = file;
            return nullptr;
        }
        if (scene_ != file)
            opened_.push_back(file);
        return DefaultIOSystem::Open(file, mode);
    }

    const std::string& refused() const { return refused_; }
    // The files besides the scene that the reader opened.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    bool allowed(const char* file) const
    {
        if (!file)
            return false;
        if (scene_ == file)
            return true;
        std::string relative = file;
        const std::filesystem::path p(relative);
        if (p.is_absolute())
            relative =
                p.lexically_relative(std::filesystem::absolute(folder_.empty() ? "." : folder_)).string();
        else if (!folder_.empty() && relative.rfind(folder_ + "/", 0) == 0)
            relative = relative.substr(folder_.size() + 1);
        return lies_in_folder(folder_, relative);
    }

    std::string scene_;
    std::string folder_;
    std::vector<std::string> opened_;
    mutable std::string refused_;
};

const char* format_name(SourceFormat format)
{
    switch (format)
    {
    case SourceFormat::gltf:
        return "glTF";
    case SourceFormat::fbx:
        return "FBX";
    case SourceFormat::collada:
        return "COLLADA";
    }
    return "scene";
}

// The head of a COLLADA document, where <asset> with <up_axis> and <unit> sits; 64 KB reach
// it in any file.
std::string collada_head(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(65536, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(size_t(in.gcount()));
    return head;
}

source::Up collada_up_axis(const std::string& head)
{
    const size_t open = head.find("<up_axis>");
    if (open == std::string::npos)
        return source::Up::y;
    const size_t begin = head.find_first_not_of(" \t\r\n", open + 9);
    if (begin == std::string::npos)
        return source::Up::y;
    if (head.compare(begin, 4, "Z_UP") == 0)
        return source::Up::z;
    if (head.compare(begin, 4, "X_UP") == 0)
        return source::Up::other;
    return source::Up::y;
}

// <unit meter="0.01"/>: metres per unit, or 0 when the head gives none.
double collada_unit(const std::string& head)
{
    const size_t open = head.find("<unit");
    if (open == std::string::npos)
        return 0;
    const size_t close = head.find('>', open);
    const size_t meter = head.find("meter=", open);
    if (meter == std::string::npos || meter > close || meter + 7 >= head.size())
        return 0;
    const double value = std::atof(head.c_str() + meter + 7);
    return std::isfinite(value) && value > 0 ? value : 0;
}

source::Up fbx_up_axis(const aiScene& scene)
{
    int axis = 1;
    int sign = 1;
    if (scene.mMetaData)
    {
        scene.mMetaData->Get("UpAxis", axis);
        scene.mMetaData->Get("UpAxisSign", sign);
    }
    if (sign > 0 && axis == 1)
        return source::Up::y;
    if (sign > 0 && axis == 2)
        return source::Up::z;
    return source::Up::other;
}

void read_conventions(const aiScene& scene, source::Description& out)
{
    if (out.format == source::Format::fbx)
    {
        out.up = fbx_up_axis(scene);
        out.bind_shape = source::BindShape::mesh_node_world;
        float unit = 0.0f; // centimetres per unit
        if (scene.mMetaData && scene.mMetaData->Get("UnitScaleFactor", unit))
        {
            if (!std::isfinite(unit) || !(unit > 0))
                throw SceneError(out.path + ": the FBX unit scale factor is not a positive number");
            out.metres_per_unit = double(unit) / 100.0;
            out.unit_declared = true;
        }
    }
    else if (out.format == source::Format::collada)
    {
        const std::string head = collada_head(out.path);
        out.up = collada_up_axis(head);
        const double unit = collada_unit(head);
        if (unit > 0)
        {
            out.metres_per_unit = unit;
            out.unit_declared = true;
        }
    }
}

source::Format description_format(SourceFormat format)
{
    switch (format)
    {
    case SourceFormat::fbx:
        return source::Format::fbx;
    case SourceFormat::collada:
        return source::Format::collada;
    case SourceFormat::gltf:
        break;
    }
    return source::Format::gltf;
}

// The FBX file's own records, for what Assimp drops (fbxfacts.h), read on a thread of its
// own while Assimp reads the file, so that they cost no time of their own. A file Assimp
// reads but whose records we cannot is still read, with a warning saying what that costs.
class RecordsRead
{
public:
    explicit RecordsRead(const std::string& path, bool fbx)
    {
        if (fbx)
            reading_ = std::async(std::launch::async, [path] { return fbx::read_facts(path); });
    }
    ~RecordsRead()
    {
        if (reading_.valid())
            reading_.wait();
    }

    std::optional<fbx::Facts> take(source::Description& out)
    {
        if (!reading_.valid())
            return std::nullopt;
        try
        {
            return reading_.get();
        }
        catch (const SceneError& e)
        {
            out.warnings.push_back(std::string(e.what()) +
                                   "; take starts, geometric transforms, template inherit types and "
                                   "instanced skins are taken as Assimp gives them");
        }
        return std::nullopt;
    }

private:
    std::future<fbx::Facts> reading_;
};

} // namespace

source::Description read_assimp_scene(const std::string& path)
{
    const SourceFacts facts = check_scene_source(path);
    if (facts.format == SourceFormat::fbx)
        fbx::require_readable_version(path);
    if (facts.format != SourceFormat::gltf)
        check_source_depth(path, facts.format == SourceFormat::fbx);
    RecordsRead records_read(path, facts.format == SourceFormat::fbx);

    Assimp::Importer importer;
    // Pivots folded into one transform per node, so no helper node enters the hierarchy.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // The up axis is read and converted by the host, the same way for every format.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    // For a file without any geometry (a COLLADA skeleton and its clips) Assimp would make up a
    // mesh of bone shapes over every node, cameras included, skinned to them: a character the
    // artist never made. Without it the file is what it is, a skeleton and motion.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    auto* io = new FolderIOSystem(path, std::filesystem::path(path).parent_path().string());
    importer.SetIOHandler(io); // the importer owns it
    // No join of identical vertices: the welding by position and joint is the host's.
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType |
                                                       aiProcess_ValidateDataStructure);
    if (!scene)
    {
        if (!io->refused().empty())
            throw SceneError(path + ": refers to '" + io->refused() +
                             "' outside the scene's folder (external files are read only from there)");
        std::string why = importer.GetErrorString();
        std::replace(why.begin(), why.end(), '\n', ' ');
        // Assimp 5.2 fails on COLLADA files that split their animation into clips, with a parse
        // error that says nothing of the kind: say what it is and what to do.
        if (facts.format == SourceFormat::collada && file_mentions(path, "<animation_clip"))
            throw SceneError(path +
                             ": COLLADA files whose animation is split into <animation_clip>s cannot be "
                             "read (Assimp's reader fails on them): export the character as glTF or FBX, "
                             "or as COLLADA without animation clips");
        throw SceneError(path + ": cannot be read as " + format_name(facts.format) +
                         (why.empty() ? "" : ": " + why));
    }
    if (!scene->mRootNode)
        throw SceneError(path + ": the file holds no scene");

    source::Description out;
    out.path = path;
    out.format = description_format(facts.format);
    read_conventions(*scene, out);
    const std::optional<fbx::Facts> records = records_read.take(out);
    assimp_reader::NodeIndex nodes = assimp_reader::read_nodes(*scene, out);
    if (records)
        assimp_reader::apply_node_facts(*records, nodes, out);
    assimp_reader::read_meshes(*scene, nodes, out);
    if (records)
        assimp_reader::apply_mesh_facts(*records, out);
    assimp_reader::read_clips(*scene, nodes, facts, out);
    if (records)
    {
        assimp_reader::apply_take_starts(*records, out);
        assimp_reader::place_instances(*records, out);
        assimp_reader::warn_unhonoured(*records, out);
        assimp_reader::follow_skinned_mesh_nodes(*records, out);
    }
    for (const std::string& file : io->opened())
        if (std::find(out.inputs.begin(), out.inputs.end(), file) == out.inputs.end())
            out.inputs.push_back(file);
    return out;
}

extern "C" int quorv_read_assimp_scene(const char* path, source::Description* out, char* error,
                                       size_t error_size)
{
    auto fail = [&](const char* message)
    {
        if (error && error_size)
        {
            std::strncpy(error, message, error_size - 1);
            error[error_size - 1] = '\0';
        }
        return 1;
    };
    try
    {
        *out = read_assimp_scene(path);
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return fail((std::string(path) + ": not enough memory to read the scene").c_str());
    }
    catch (const std::exception& e)
    {
        return fail(e.what());
    }
}

extern "C" unsigned quorv_assimp_reader_interface()
{
    return assimp_reader_interface;
}
