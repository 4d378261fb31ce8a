/*
 * Reports on a scene as text or JSON on standard output and, when a preview is asked for, writes
 * one from the same load. The scene is either loaded directly or, with a skeleton scene set,
 * grafted by open_scene_source and then presented with the adjusted import options. Both ways fill
 * one LoadedScene, which is summarised, given the file names an export would use, and printed.
 * Scene errors from either way become command failures through scene_failure.
 */
#include "host/cli/commands/infocommand.h"

#include "host/cli/commands/motionsource.h"
#include "host/cli/commands/scenefailure.h"
#include "host/cli/commands/skeletonoutputs.h"
#include "host/cli/commands/sourcepreviewoption.h"
#include "host/cli/exitcodes.h"
#include "host/cli/module/moduleexport.h"
#include "host/cli/options/exportoutput.h"
#include "host/cli/options/inputlimit.h"
#include "host/import/json/jsonscene.h"
#include "host/import/present/keyerror.h"
#include "host/import/sceneloader.h"
#include "host/tools/sceneinfo.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// The files an export into a folder (-o DIR/) would write for each skeleton.
void name_skeleton_files(const std::string& scene, SceneSummary& summary)
{
    // skeleton_outputs gets the roots in the order of summary.skeletons, so outputs[k] belongs to
    // skeletons[k] in the loop below.
    std::vector<std::string> roots;
    for (const SkeletonSummary& skeleton : summary.skeletons)
        roots.push_back(skeleton.root);
    // The scene is named as if exported into a folder, then filename() drops any folder part, so
    // the summary shows bare names. Each skeleton's animation name is derived from its mesh name.
    const std::string mesh = fs::path(output_in_folder("", scene, ExportType::mesh)).filename().string();
    const std::vector<std::string> outputs = skeleton_outputs(mesh, roots);
    for (size_t k = 0; k < summary.skeletons.size(); ++k)
        summary.skeletons[k].files = {outputs[k], written_file_name(outputs[k], ExportType::animation)};
}

} // namespace

int run_info_command(const Settings& settings)
{
    // The report counts the keys an export would make without making them, unless they are
    // to be reduced: which are kept is known only once they are made.
    ImportOptions import = settings.import;
    import.bake_clip = true;
    import.bake_clip = reduces_keys(import);
    import.record_source = !settings.preview.empty();
    LoadedScene loaded;
    try
    {
        if (settings.skeleton_scene.empty())
        {
            // The size limit is checked before the load; on the other branch open_scene_source
            // checks both files itself.
            check_input_size(settings.scene, settings.max_input_bytes);
            loaded = load_scene(settings.scene, import);
        }
        else
        {
            std::vector<std::string> notes;
            // The final true asks for a note per bone on how it was matched. The empty function
            // means no work is done during the read.
            loaded = open_scene_source(settings, notes, {}, true)->present(import);
            // The graft's notes go in front of those the presentation made, so the report tells
            // how the bones were matched first.
            loaded.report.notes.insert(loaded.report.notes.begin(), notes.begin(), notes.end());
        }
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, settings.scene, settings.import);
    }
    // Checked before anything is printed, so a scene that fails the check leaves no report on
    // standard output; the preview itself is written after the report.
    if (!settings.preview.empty())
        check_preview_source(settings, loaded);
    SceneSummary summary = summarise_scene(*loaded.scene, loaded.report);
    name_skeleton_files(settings.scene, summary);
    InfoView view;
    view.brief = settings.brief;
    view.full_tree = settings.full_tree;
    const std::string text = settings.json ? describe_summary_json(settings.scene, summary)
                                           : describe_summary(settings.scene, summary, view);
    std::fputs(text.c_str(), stdout);
    if (!text.empty() && text.back() != '\n')
        std::fputc('\n', stdout);
    if (!settings.preview.empty())
        write_source_preview(settings, loaded);
    return exit_ok;
}
