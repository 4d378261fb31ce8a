/*
 * Builds a Scene from a glTF, FBX or COLLADA file read through Assimp. import_assimp_scene settles
 * the format, clip and axes first, then makes the node table and the skin plans, creates the host
 * nodes from them, and fills in skins and keys last, because both refer to those host nodes.
 * FolderIOSystem decides which files Assimp may open during the read. Problems that still leave a
 * usable scene go to the report; the others throw SceneError.
 */
#include "host/import/assimp/assimpimport.h"

#include "host/import/importanim.h"
#include "host/import/importaxes.h"
#include "host/import/importnodes.h"
#include "host/import/importskin.h"
#include "host/import/importsource.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace
{

// Assimp's file access, held to the scene's folder: every other file it asks for is
// refused (and remembered, for the message).
class FolderIOSystem final : public Assimp::DefaultIOSystem
{
public:
    FolderIOSystem(std::string scene, std::string folder)
        : scene_(std::move(scene)), folder_(std::move(folder))
    {
    }

    // A refusal here just answers false; only Open remembers the name for the message.
    bool Exists(const char* file) const override { return allowed(file) && DefaultIOSystem::Exists(file); }
    Assimp::IOStream* Open(const char* file, const char* mode) override
    {
        if (!allowed(file))
        {
            refused_ = file;
            return nullptr;
        }
        return DefaultIOSystem::Open(file, mode);
    }

    const std::string& refused() const { return refused_; }

private:
    bool allowed(const char* file) const
    {
        if (!file)
            return false;
        // The scene file itself passes on an exact match of the path given to ReadFile, ahead of
        // the folder rule.
        if (scene_ == file)
            return true;
        // Brings the name into a form relative to the folder before lies_in_folder judges it. In
        // folder "a/b", the name "a/b/tex.png" becomes "tex.png"; an absolute name is compared
        // with the absolute folder, so one level up comes out as "../c.bin".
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
    mutable std::string refused_;
};

bool has_bones(const aiScene& scene)
{
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        if (scene.mMeshes[m]->mNumBones)
            return true;
    return false;
}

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
    // Reached only by a value outside the cases above; it keeps the error message readable.
    return "scene";
}

} // namespace

bool is_assimp_scene_file(const std::string& path)
{
    // The last dot of the whole path counts, so "a.b/scene" yields "b/scene", which matches no
    // extension.
    std::string::size_type dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == "gltf" || ext == "glb" || ext == "fbx" || ext == "dae";
}

std::unique_ptr<Scene> import_assimp_scene(const std::string& path, const ImportOptions& options,
                                           ImportReport& report)
{
    // Runs before Assimp opens the file. The format found here later selects the up axis, the
    // space of the mesh vertices and the wording of errors.
    const SourceFacts facts = check_scene_source(path);

    Assimp::Importer importer;
    // Pivots folded into one transform per node, so no helper node enters the hierarchy.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // The up axis is read and converted here, the same way for every format.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_COLLADA_IGNORE_UP_DIRECTION, true);
    // The raw pointer stays valid to the end of this function because the importer that owns it
    // lives as long; refused() is read through it after a failed read.
    auto* io = new FolderIOSystem(path, std::filesystem::path(path).parent_path().string());
    importer.SetIOHandler(io); // the importer owns it
    // No join of identical vertices: the welding by position and joint is ours.
    const aiScene* source = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType |
                                                        aiProcess_ValidateDataStructure);
    if (!source)
    {
        // Asked first, because the refused name explains the failure better than Assimp's own
        // error text.
        if (!io->refused().empty())
            throw SceneError(path + ": refers to '" + io->refused() +
                             "' outside the scene's folder (external files are read only from there)");
        std::string why = importer.GetErrorString();
        // Keeps the message on one line.
        std::replace(why.begin(), why.end(), '\n', ' ');
        throw SceneError(path + ": cannot be read as " + format_name(facts.format) +
                         (why.empty() ? "" : ": " + why));
    }
    if (!source->mRootNode)
        throw SceneError(path + ": the file holds no scene");

    const int clip = choose_clip(*source, options.clip, path);

    // glTF needs no case below: its standard fixes Y as up.
    SourceUp up = SourceUp::y;
    if (facts.format == SourceFormat::fbx)
        up = fbx_up_axis(*source);
    else if (facts.format == SourceFormat::collada)
        up = collada_up_axis(path);
    // Only a Y-up source is turned: (1, 2, 3) becomes (1, -3, 2). In the messages that follow, the
    // option is tested before the source's axis, so a kept Z-up scene is reported as the user's
    // choice.
    const bool turn = !options.keep_axes && up == SourceUp::y;
    const AxisConversion axes(turn);
    if (turn)
        report.notes.push_back("converted Y up to Z up: (x, y, z) becomes (x, -z, y)");
    else if (options.keep_axes)
        report.notes.push_back("axes kept as stored (--keep-axes)");
    else if (up == SourceUp::z)
        report.notes.push_back("the source is Z up already: axes kept");
    else
        report.warnings.push_back("the source's up axis is neither +Y nor +Z: axes kept as stored");

    // No unit is converted: the exporter's files store lengths as the scene gives them.
    float unit = 0.0f;
    // Get yields the value only if the entry exists with type float; otherwise no note is made.
    if (facts.format == SourceFormat::fbx && source->mMetaData &&
        source->mMetaData->Get("UnitScaleFactor", unit))
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g", double(unit));
        report.notes.push_back(std::string("lengths kept in the file's units (1 unit = ") + text + " cm)");
    }

    NodeTable table(*source, axes, report);
    std::vector<SkinPlan> plans = plan_skins(*source, table, report);
    std::vector<int> parent(table.nodes().size());
    std::vector<bool> pinned(table.nodes().size(), false);
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = table.nodes()[i].parent;
    for (const SkinPlan& plan : plans)
    {
        parent.resize(table.nodes().size(), -1);
        pinned.resize(table.nodes().size(), false);
        // The plan's parent overrides only this copy. The table keeps the file's own hierarchy,
        // which the walk to the root below depends on.
        parent[size_t(plan.node)] = plan.parent;
        pinned[size_t(plan.node)] = true;
    }
    // Scale matters on the skeletons (every node holding a joint) and the skinned meshes; a
    // scene without skins reports on every node.
    std::vector<bool> relevant(table.nodes().size(), plans.empty());
    // Marks each skinned mesh's node, then each joint with all its ancestors: joint 5 under 2
    // under 0 marks 5, 2 and 0.
    for (const SkinPlan& plan : plans)
    {
        relevant[size_t(plan.source)] = true;
        for (int joint : plan.joints)
            for (int n = joint; n >= 0; n = table.nodes()[size_t(n)].parent)
                relevant[size_t(n)] = true;
    }
    table.report_scales(relevant, pinned, report);

    auto scene = std::make_unique<Scene>();
    // Must come before build_skin and import_clip, which both look up their nodes in its result.
    const HostNodes host = create_host_nodes(table, parent, pinned, *scene);
    // glTF ignores the transform of a skinned mesh's node, and Assimp's COLLADA bind matrices
    // already hold it: their vertices are in world space at bind. FBX's are in the node's.
    const bool mesh_in_world = facts.format != SourceFormat::fbx;
    for (const SkinPlan& plan : plans)
        build_skin(*source, plan, table, host, axes, mesh_in_world, *scene, report);
    if (!has_bones(*source))
        report.warnings.push_back(source->mNumMeshes ? "the scene has meshes but no skin"
                                                     : "the scene has no mesh");
    std::vector<std::string> unskinned;
    for (const ImportedNode& node : table.nodes())
    {
        if (!node.source)
            continue;
        // One skinned mesh is enough to count the node as skinned, so a boneless mesh beside it on
        // that node is not named in the note.
        bool skinned = false;
        for (unsigned m = 0; m < node.source->mNumMeshes; ++m)
            skinned = skinned || source->mMeshes[node.source->mMeshes[m]]->mNumBones > 0;
        if (node.source->mNumMeshes && !skinned)
            unskinned.push_back(node.name);
    }
    if (!unskinned.empty())
    {
        std::string names;
        for (size_t i = 0; i < unskinned.size(); ++i)
            names += (i ? ", " : "") + unskinned[i];
        report.notes.push_back("meshes without a skin are not imported: " + names);
    }

    describe_clips(*source, clip, report);
    // The Assimp scene belongs to the importer and goes when this function returns, so what the
    // result needs from it has to be taken over by this point.
    import_clip(*source, clip, table, host, axes, facts, options.source_keys, *scene, report);
    return scene;
}
