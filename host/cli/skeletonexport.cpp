#include "host/cli/skeletonexport.h"

#include "host/cli/depfile.h"
#include "host/cli/exitcodes.h"
#include "host/cli/exportcommand.h"
#include "host/cli/filesummary.h"
#include "host/cli/inputlimit.h"
#include "host/cli/messages.h"
#include "host/cli/reportoption.h"
#include "host/cli/scenefailure.h"
#include "host/cli/skeletonoutputs.h"
#include "host/import/reportlines.h"
#include "host/import/sceneinfo.h"
#include "host/import/scenesource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace
{

// The exporter writes the file of a JSON scene without a skin as it is asked to: the bare
// header, no mesh. That is rarely what was meant, so it is said, and the export goes on.
void warn_unless_skinned(const std::string& scene, const Scene& loaded)
{
    try
    {
        require_skinned_mesh(scene, loaded);
    }
    catch (const SceneError&)
    {
        print_warning(scene + ": no node carries a skin: the file holds no mesh (the 8-byte header alone)");
    }
}

// One skeleton's scene, checked as an export needs it.
LoadedScene present_checked(SceneSource& source, const Settings& settings, int skeleton)
{
    try
    {
        // A mesh file holds no keys: the clip is baked only for an animation (the terminal's
        // dialog may still choose one, so an interactive export bakes it too).
        ImportOptions import = settings.import;
        import.bake_clip = settings.type == ExportType::animation || settings.interactive;
        import.skeleton = skeleton;
        import.record_source = !settings.report.empty();
        LoadedScene loaded = source.present(import);
        // A JSON scene says exactly what the host answers, so one without a skin exports the
        // empty file; an artist's file without a skin is a mistake worth saying.
        if (!is_json_scene_file(settings.scene))
            require_skinned_mesh(settings.scene, *loaded.scene);
        else
            warn_unless_skinned(settings.scene, *loaded.scene);
        return loaded;
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, settings.scene, settings.import);
    }
}

// What several presentations of one file say, each line once.
class SaidOnce
{
public:
    void print(const std::string& scene, std::vector<std::string> lines, bool as_notes)
    {
        merge_report_lines(lines);
        for (const std::string& line : lines)
            if (said_.insert(line).second)
                (as_notes ? print_note : print_warning)(scene + ": " + line);
    }

private:
    std::set<std::string> said_;
};

void record_written(const std::string& written)
{
    const char* variable = std::getenv(kWrittenFilesVariable);
    if (!variable || !*variable)
        return;
    const int fd = std::atoi(variable);
    const std::string line = written + "\n";
    if (fd > STDERR_FILENO && write(fd, line.data(), line.size()) != ssize_t(line.size()))
        print_warning(std::string(kWrittenFilesVariable) + ": cannot record " + written);
}

void note_pairs(const Settings& settings, const std::vector<std::string>& roots,
                const std::vector<std::string>& outputs)
{
    std::string files;
    for (size_t k = 0; k < outputs.size(); ++k)
        files += (k ? ", " : "") + written_file_name(outputs[k], settings.type) + " (" + roots[k] + ")";
    print_note(
        settings.scene + ": " + std::to_string(roots.size()) +
        " skeletons, a file pair each (the engine plays the first bone tree of a file only): " + files);
}

// REPORT.json for the pair OUT_ROOT.vn3 of OUT.vn3: REPORT_ROOT.json.
std::string report_beside(const std::string& report, const std::string& output, const std::string& pair)
{
    const std::string stem = std::filesystem::path(output).stem().string();
    const std::string pair_stem = std::filesystem::path(pair).stem().string();
    const std::string suffix = pair_stem.substr(std::min(stem.size(), pair_stem.size()));
    const std::filesystem::path path(report);
    return (path.parent_path() / (path.stem().string() + suffix + path.extension().string())).string();
}

} // namespace

int export_every_skeleton(const Settings& settings)
{
    check_input_size(settings.scene, settings.max_input_bytes);
    std::unique_ptr<SceneSource> source;
    try
    {
        source = std::make_unique<SceneSource>(settings.scene, settings.import.reader_limits);
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, settings.scene, settings.import);
    }
    const PluginModule module(module_path(settings.module));
    check_output_extension(module, settings.output, settings.type);
    const std::vector<std::string>& roots = source->skeletons();
    const std::vector<std::string> outputs = skeleton_outputs(settings.output, roots);
    const bool several = outputs.size() > 1;
    if (several)
    {
        for (const std::string& output : outputs)
            check_output_folder(written_file_name(output, settings.type));
        if (!settings.quiet)
            note_pairs(settings, roots, outputs);
    }

    SaidOnce warnings, notes;
    int largest = exit_ok;
    std::vector<std::string> written_files;
    for (size_t k = 0; k < outputs.size(); ++k)
    {
        LoadedScene loaded = present_checked(*source, settings, several ? int(k) : -1);
        // With several skeletons each pair gets a report of its own, named like its files.
        Settings measured = settings;
        if (several && !settings.report.empty())
            measured.report = report_beside(settings.report, settings.output, outputs[k]);
        if (!measured.report.empty())
            check_report_source(measured, loaded);
        warnings.print(settings.scene, loaded.report.warnings, false);
        if (settings.verbose)
            notes.print(settings.scene, loaded.report.notes, true);

        ExportRequest request;
        request.scene_name = settings.scene;
        request.output = outputs[k];
        request.type = settings.type;
        request.stats = settings.stats;
        request.special_case = settings.special_case;
        request.verbose = settings.verbose;
        request.interactive = settings.interactive;
        request.answer = settings.answer;
        try
        {
            const std::string written = export_with_module(module, *loaded.scene, request);
            record_written(written);
            written_files.push_back(written);
            if (!measured.report.empty())
                write_rigid_report(measured, module, loaded, written);
            if (!settings.quiet)
                std::printf("wrote %s (%s)\n", written.c_str(),
                            describe_written_file(written, settings.type == ExportType::animation).c_str());
        }
        catch (const CommandError& e)
        {
            if (!several)
                throw;
            print_error(e.what());
            largest = std::max(largest, int(e.code()));
        }
    }
    // Written only after a complete export, so a build never takes a failed one as done.
    if (!settings.depfile.empty() && largest == exit_ok)
        write_depfile(settings.depfile, written_files, source->inputs());
    return largest;
}
