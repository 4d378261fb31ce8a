/*
 * Settles where an export writes and of what type, changing a Settings in place or throwing a
 * usage error. An empty output_folder sends control to settle_one_output, which resolves a DIR/
 * output or takes the type from the name, then checks the name. Otherwise the batch rules apply:
 * conflicting options are refused, an unset job count becomes 1 and the scenes' stems must differ.
 */
#include "host/cli/options/exportoutput.h"

#include "host/cli/exitcodes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace
{

constexpr const char* mesh_extension = ".vn3";
constexpr const char* animation_extension = ".vna";

CommandError usage_error(const std::string& message)
{
    return CommandError(exit_usage, message);
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void check_output_name(const std::string& output, ExportType type)
{
    // extension() keeps the dot. It is empty both for "hero" and for a name that is only ".vn3",
    // since a leading dot belongs to the stem; both get the folder hint below.
    const std::string ext = fs::path(output).extension().string();
    if (ext == mesh_extension || (ext == animation_extension && type == ExportType::animation))
        return;
    if (ext == animation_extension)
        throw usage_error(output + ": a mesh is written to a .vn3 file (.vna is the animation file)");
    std::string why = output + ": the output is named .vn3 (the mesh file) or .vna (the animation file)";
    if (ext.empty())
        why += " (a folder ends in /: DIR/ writes DIR/STEM.vn3)";
    else if (lower(ext) == mesh_extension || lower(ext) == animation_extension)
        why += ", in lower case: the animation file's name is the mesh file's with its last letter made "
               "\"a\", so " +
               ext + " would give ." + ext.substr(1, ext.size() - 2) + "a";
    throw usage_error(why);
}

// Two scenes of a batch with one stem would write one file, the second over the first.
void check_distinct_stems(const std::vector<std::string>& scenes)
{
    std::map<std::string, std::string> first_with_stem;
    for (const std::string& scene : scenes)
    {
        // emplace leaves an existing entry alone and returns it, so on a repeat `earlier` holds
        // the first scene with that stem: a/hero.fbx and b/hero.dae collide on "hero".
        const auto [earlier, first_time] = first_with_stem.emplace(fs::path(scene).stem().string(), scene);
        if (!first_time)
            throw usage_error(earlier->second + " and " + scene + " would both be written as " +
                              earlier->first + ".vn3; export them into different folders");
    }
}

void settle_one_output(Settings& settings)
{
    if (settings.scenes.size() > 1)
        throw usage_error("export: several scenes (" + settings.scenes[0] + ", " + settings.scenes[1] +
                          (settings.scenes.size() > 2 ? ", ..." : "") + ") are exported with -d OUTDIR");
    if (settings.output.empty())
        throw usage_error("export: no output file given (-o OUT.vn3, or -o DIR/ for DIR/STEM.vn3)");
    if (settings.jobs != 0)
        throw usage_error("-j: runs the scenes of a batch (-d OUTDIR) side by side; one scene needs none");
    // back() needs the non-empty output checked above. A type given by option is kept, so x.vna
    // with a type other than animation goes on to the name check and is refused there.
    if (settings.output.back() == '/')
        settings.output = output_in_folder(settings.output, settings.scene, settings.type);
    else if (!settings.type_given && fs::path(settings.output).extension() == animation_extension)
        settings.type = ExportType::animation;
    check_output_name(settings.output, settings.type);
}

} // namespace

std::string output_in_folder(const std::string& folder, const std::string& scene, ExportType type)
{
    const std::string stem = fs::path(scene).stem().string();
    // The extension is appended, not swapped in, so hero.v2.fbx gives hero.v2.vn3 with its inner
    // dot kept.
    return (fs::path(folder) /
            (stem + (type == ExportType::animation ? animation_extension : mesh_extension)))
        .string();
}

void settle_export_outputs(Settings& settings)
{
    if (settings.output_folder.empty())
    {
        settle_one_output(settings);
        return;
    }
    if (!settings.output.empty())
        throw usage_error("-o and -d: -o names the file of one scene, -d the folder of a batch; give one");
    if (settings.interactive)
        throw usage_error("--interactive: a batch (-d OUTDIR) asks nobody; export one scene at a time");
    if (!settings.depfile.empty())
        throw usage_error("--depfile: one dependency file belongs to one export; export the scenes of a "
                          "batch one at a time to have one each");
    // Zero means that no job count was set, which is how settle_one_output tells a stray -j; only
    // a batch turns it into 1.
    if (settings.jobs == 0)
        settings.jobs = 1;
    check_distinct_stems(settings.scenes);
}
