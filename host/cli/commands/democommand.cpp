/*
 * Makes a small sample export so a new user can see the exporter work without a scene of their
 * own. The output folder is made and checked and the exporter module loaded before a scene is
 * read, so those failures surface first. One scene is then loaded, from the example files, and
 * exported twice through the same module, as mesh and as animation. Setup failures leave as
 * CommandError, while a CommandError from one of the two exports is printed and becomes the return
 * value.
 */
#include "host/cli/commands/democommand.h"

#include "host/cli/commands/filesummary.h"
#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/cli/module/moduleexport.h"
#include "host/cli/module/pluginloader.h"
#include "host/import/json/jsonscene.h"
#include "host/import/sceneloader.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

constexpr const char* character = "walker.glb";
constexpr const char* fallback = "two-bones.json";

} // namespace

std::string find_example(const std::string& file_name)
{
    // The first folder holding the file wins. For /opt/bin/quorv the order is /opt/bin/examples,
    // /opt/share/quorv/examples, then the folder fixed at build time, which is the sole candidate
    // when the link cannot be read.
    std::vector<fs::path> folders;
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error)
    {
        folders.push_back(self.parent_path() / "examples");
        folders.push_back(self.parent_path() / ".." / "share" / "quorv" / "examples");
    }
    folders.push_back(QUORV_EXAMPLES_DIR);
    for (const fs::path& folder : folders)
        if (fs::is_regular_file(folder / file_name, error))
            return (folder / file_name).lexically_normal().string();
    return "";
}

int run_demo_command(const Settings& settings)
{
    const std::string folder = settings.output;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw CommandError(exit_output_folder, folder + ": cannot be made: " + error.message());
    const std::string mesh_output = (fs::path(folder) / "walker.vn3").string();
    check_output_folder(mesh_output);

    PluginModule module(module_path(settings.module));

    // The character first; a build that cannot read it yet shows the small JSON figure.
    std::string scene_path = find_example(character);
    LoadedScene loaded;
    std::string output = mesh_output;
    try
    {
        // A missing file is thrown as SceneError so that it takes the same fallback as an
        // unreadable one.
        if (scene_path.empty())
            throw SceneError(std::string(character) + ": not found beside quorv or in its source tree");
        loaded = load_scene(scene_path, ImportOptions{});
    }
    catch (const SceneError& e)
    {
        const std::string other = find_example(fallback);
        if (other.empty())
            throw CommandError(exit_scene, e.what());
        print_note(std::string(e.what()) + "; the demo exports " + fallback + " instead");
        scene_path = other;
        // Same folder as before, so the earlier folder check still covers it.
        output = (fs::path(folder) / "two-bones.vn3").string();
        try
        {
            loaded = load_scene(scene_path, ImportOptions{});
        }
        catch (const SceneError& again)
        {
            throw CommandError(exit_scene, again.what());
        }
    }

    if (!settings.quiet)
        std::printf("quorv demo: exporting %s\n", scene_path.c_str());
    // Piped standard output is buffered; flushing keeps this line ahead of messages on standard
    // error.
    std::fflush(stdout);
    int status = exit_ok;
    for (ExportType type : {ExportType::mesh, ExportType::animation})
    {
        ExportRequest request;
        request.scene_name = scene_path;
        request.output = output;
        request.type = type;
        request.verbose = settings.verbose;
        try
        {
            const std::string written = export_with_module(module, *loaded.scene, request);
            if (!settings.quiet)
                std::printf("  wrote %s (%s)\n", written.c_str(),
                            describe_written_file(written, type == ExportType::animation).c_str());
            std::fflush(stdout);
        }
        catch (const CommandError& e)
        {
            // The other file is still worth making: the error is told and the run goes on.
            print_error(e.what());
            // A later success does not reset this; if both exports fail, the animation's code is
            // returned.
            status = e.code();
        }
    }
    if (status == exit_ok && !settings.quiet)
        std::printf("Next: quorv info %s, or quorv export --help for your own scenes.\n", scene_path.c_str());
    return status;
}
