/*
 * Loads a scene, prints its summary as text or JSON and, if asked, writes a preview picture last.
 * The input's size is checked before the load, and the preview's source before the first output,
 * so a refusal at either point leaves standard output empty. The load works on a changed copy of
 * the import settings, which keeps the source only when a preview will need it.
 */
#include "host/cli/infocommand.h"

#include "host/cli/exitcodes.h"
#include "host/cli/inputlimit.h"
#include "host/cli/scenefailure.h"
#include "host/cli/sourcepreviewoption.h"
#include "host/import/json/jsonscene.h"
#include "host/import/sceneinfo.h"
#include "host/import/sceneloader.h"

#include <cstdio>

int run_info_command(const Settings& settings)
{
    check_input_size(settings.scene, settings.max_input_bytes);
    LoadedScene loaded;
    try
    {
        // The report counts the keys an export would make without making them.
        ImportOptions import = settings.import;
        import.bake_clip = false;
        import.record_source = !settings.preview.empty();
        loaded = load_scene(settings.scene, import);
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, settings.scene, settings.import);
    }
    if (!settings.preview.empty())
        check_preview_source(settings, loaded);
    const SceneSummary summary = summarise_scene(*loaded.scene, loaded.report);
    InfoView view;
    view.brief = settings.brief;
    view.full_tree = settings.full_tree;
    const std::string text = settings.json ? describe_summary_json(settings.scene, summary)
                                           : describe_summary(settings.scene, summary, view);
    std::fputs(text.c_str(), stdout);
    // Ends the report with a newline without doubling one it already has.
    if (!text.empty() && text.back() != '\n')
        std::fputc('\n', stdout);
    if (!settings.preview.empty())
        write_source_preview(settings, loaded);
    return exit_ok;
}
