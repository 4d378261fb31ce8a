#include "host/cli/infocommand.h"

#include "host/cli/exitcodes.h"
#include "host/import/json/jsonscene.h"
#include "host/import/sceneinfo.h"
#include "host/import/sceneloader.h"

#include <cstdio>

int run_info_command(const Settings& settings)
{
    LoadedScene loaded;
    try
    {
        // The report counts the keys an export would make without making them.
        ImportOptions import = settings.import;
        import.bake_clip = false;
        loaded = load_scene(settings.scene, import);
    }
    catch (const SceneError& e)
    {
        throw CommandError(exit_scene, e.what());
    }
    const std::string text = describe_scene(settings.scene, *loaded.scene, loaded.report);
    std::fputs(text.c_str(), stdout);
    if (!text.empty() && text.back() != '\n')
        std::fputc('\n', stdout);
    return exit_ok;
}
