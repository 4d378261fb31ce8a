/*
 * Loads all the given files, picks a reference mesh file, then judges the entries in argument
 * order: first a file's own problems, then, for an animation, how its bone trees fit the
 * reference. Loading is a pass of its own because an animation may be named before the mesh file
 * it is fitted to. Text lines and JSON records are built side by side, and two flags gathered on
 * the way settle the status at the end.
 */
#include "host/tools/check.h"

#include "host/tools/reportformat.h"
#include "host/tools/writtenfile.h"

#include <optional>

namespace
{

using json = nlohmann::ordered_json;

// One path and its outcome. load_checked fills either file or unreadable, so later code tests file
// alone.
struct Checked
{
    std::string path;
    std::optional<WrittenFile> file; // none when it could not be read at all
    std::string unreadable;          // why, then
};

std::string quoted_name(const MeshFile& file, const MeshFileBone& bone)
{
    return "\"" + std::string(file.bone_name(bone), size_t(bone.name_length)) + "\"";
}

// The meshes that carry a bone tree, in file order: the animation's trees pair with them.
std::vector<int> meshes_with_bones(const MeshFile& mesh)
{
    std::vector<int> out;
    for (int m = 0; m < mesh.mesh_count(); ++m)
        if (mesh.mesh(m).first_bone >= 0)
            out.push_back(m);
    return out;
}

// Returns the first mismatch as a sentence, or an empty string when the tree fits. Parents are
// compared before the totals, so a bone missing in the middle is reported where the shapes part;
// the counts decide only when the bones common to both agree.
std::string tree_fit(const MeshFile& mesh, int mesh_index, const AnimFile& animation, int tree_index)
{
    const MeshFileMesh& owner = mesh.mesh(mesh_index);
    const AnimFileTree& tree = animation.tree(tree_index);
    const std::string place =
        "tree " + std::to_string(tree_index) + " (mesh " + std::to_string(mesh_index) + ")";
    for (int b = 0; b < std::min(owner.bone_count, tree.bone_count); ++b)
    {
        const MeshFileBone& bone = mesh.bone(owner.first_bone + b);
        // Parents are file-wide bone indices, so the tree's first bone is subtracted before
        // comparing: parent 12 in a tree starting at bone 10 is bone 2. A negative parent becomes
        // -1, the root.
        const int mesh_parent = bone.parent < 0 ? -1 : bone.parent - owner.first_bone;
        const AnimFileBone& key_bone = animation.bone(tree.first_bone + b);
        const int anim_parent = key_bone.parent < 0 ? -1 : key_bone.parent - tree.first_bone;
        if (mesh_parent == anim_parent)
            continue;
        auto parent_text = [](int parent)
        { return parent < 0 ? std::string("the root") : "bone " + std::to_string(parent); };
        return place + ": bone " + std::to_string(b) + " hangs under " + parent_text(anim_parent) +
               " here and under " + parent_text(mesh_parent) + " in the mesh file (its bone " +
               std::to_string(b) + " is " + quoted_name(mesh, bone) + ")";
    }
    if (owner.bone_count != tree.bone_count)
        return place + ": " + std::to_string(tree.bone_count) + " bones here, " +
               std::to_string(owner.bone_count) + " in the mesh file";
    return "";
}

std::string problem_line(const std::string& path, const FileProblem& problem)
{
    return path + ": " + describe_problem(problem);
}

bool named_animation(const std::string& path)
{
    // The size test must come first: for a shorter path size() - 4 would wrap round and compare
    // would throw. Mixed case such as ".Vna" does not count.
    return path.size() >= 4 &&
           (path.compare(path.size() - 4, 4, ".vna") == 0 || path.compare(path.size() - 4, 4, ".VNA") == 0);
}

Checked load_checked(const std::string& path)
{
    Checked entry{path, std::nullopt, ""};
    try
    {
        entry.file = load_written_file(path);
        if (entry.file->status == MeshFile::unreadable)
        {
            // The message is taken from the file, so it has to be built before the reset drops it.
            entry.unreadable = not_of_kind(*entry.file, entry.file->kind);
            entry.file.reset();
        }
    }
    catch (const UnreadableFile& e)
    {
        entry.unreadable = e.what();
    }
    return entry;
}

} // namespace

std::vector<std::string> fit_problems(const MeshFile& mesh, const AnimFile& animation)
{
    std::vector<std::string> out;
    const std::vector<int> owners = meshes_with_bones(mesh);
    // A differing count does not end the comparison: with 3 trees against 2 meshes with bones,
    // trees 0 and 1 are still checked below.
    if (static_cast<int>(owners.size()) != animation.tree_count())
        out.push_back(std::to_string(animation.tree_count()) + " bone trees here, " +
                      std::to_string(owners.size()) + " meshes with a bone tree in the mesh file");
    // Tree t goes with owners[t], not with mesh t: when mesh 0 has no bones, tree 0 is held
    // against mesh 1.
    for (size_t t = 0; t < owners.size() && static_cast<int>(t) < animation.tree_count(); ++t)
        if (std::string why = tree_fit(mesh, owners[t], animation, static_cast<int>(t)); !why.empty())
            out.push_back(why);
    return out;
}

ToolResult run_check(const std::vector<std::string>& paths, bool json_wanted)
{
    std::vector<Checked> checked;
    for (const std::string& path : paths)
        checked.push_back(load_checked(path));
    // Both point into checked, which is complete by now; adding an entry later could leave them
    // dangling.
    const Checked* reference = nullptr;    // the first readable mesh file
    const Checked* lost_partner = nullptr; // else the first unreadable file not named .vna
    for (const Checked& entry : checked)
    {
        if (!reference && entry.file && entry.file->kind == FileKind::mesh)
            reference = &entry;
        if (!lost_partner && !entry.file && !named_animation(entry.path))
            lost_partner = &entry;
    }

    ToolResult result;
    json files = json::array();
    bool problems_found = false, unreadable = false;
    for (const Checked& entry : checked)
    {
        json record = {{"file", entry.path}};
        if (!entry.file)
        {
            unreadable = true;
            result.errors.push_back(entry.unreadable);
            record["type"] = nullptr;
            record["status"] = "unreadable";
            record["problems"] =
                json::array({{{"offset", nullptr}, {"chunk", nullptr}, {"message", entry.unreadable}}});
            files.push_back(record);
            continue;
        }
        const WrittenFile& file = *entry.file;
        record["type"] = kind_name(file.kind);
        json problems = json_problems(file.problems());
        std::vector<std::string> lines;
        for (int i = 0; i < file.problems().kept_count(); ++i)
            lines.push_back(problem_line(entry.path, file.problems().at(i)));
        // More problems may be counted than kept: 120 found with 100 kept adds one line naming the
        // other 20.
        if (file.problems().count() > file.problems().kept_count())
            lines.push_back(entry.path + ": " +
                            std::to_string(file.problems().count() - file.problems().kept_count()) +
                            " further problems not listed");
        if (file.kind == FileKind::animation && reference)
        {
            record["paired_with"] = reference->path;
            for (const std::string& why : fit_problems(*reference->file->mesh, *file.animation))
            {
                lines.push_back(entry.path + ": does not fit " + reference->path + ": " + why);
                problems.push_back({{"offset", nullptr},
                                    {"chunk", nullptr},
                                    {"message", "does not fit " + reference->path + ": " + why}});
            }
        }
        // An animation file whose mesh file could not be read is read but not fitted: "ok"
        // would say more than was checked.
        const bool unfitted = file.kind == FileKind::animation && !reference && lost_partner;
        // lines holds the fit messages as well as the file's own problems, so a well-formed
        // animation that does not fit is marked "problems" too.
        record["status"] = !lines.empty() ? "problems" : unfitted ? "unfitted" : "ok";
        record["problems"] = problems;
        files.push_back(record);
        problems_found |= !lines.empty();
        if (lines.empty())
            result.report += entry.path + (unfitted ? ": read whole, but not fitted to a mesh file (" +
                                                          lost_partner->path + " could not be read)\n"
                                                    : ": ok\n");
        for (const std::string& line : lines)
            result.report += line + "\n";
    }
    result.status = unreadable ? tool_unreadable : problems_found ? tool_found : tool_fine;
    // The JSON replaces the text gathered in the loop; result.errors is kept in both forms.
    if (json_wanted)
        result.report = json_text({{"schema", "quorv-check/1"}, {"files", files}, {"status", result.status}});
    return result;
}
