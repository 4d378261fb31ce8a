#include "host/cli/commands/exportcommand.h"

#include "host/cli/commands/depfile.h"
#include "host/cli/commands/droppedline.h"
#include "host/cli/commands/filesummary.h"
#include "host/cli/commands/motionsource.h"
#include "host/cli/commands/outputsjson.h"
#include "host/cli/commands/reportoption.h"
#include "host/cli/commands/scenefailure.h"
#include "host/cli/commands/skeletonoutputs.h"
#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/cli/module/moduleexport.h"
#include "host/cli/module/outputcommit.h"
#include "host/cli/module/savetesthooks.h"
#include "host/import/assimp/supervise.h"
#include "host/import/outputfacts.h"
#include "host/import/present/cliplength.h"
#include "host/import/present/reportlines.h"
#include "host/import/reshape/clipselect.h"
#include "host/import/scenesource.h"
#include "host/tools/sceneinfo.h"
#include "platform/terminaldriver.h"
#include "platform/workers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// One export of a run: a skeleton's mesh file, or its animation of one clip.
struct PlannedExport
{
    std::string output; // the name DoExport is given
    ExportType type = ExportType::mesh;
    int skeleton = -1; // -1: the scene's only skeleton (or none)
    int clip = -1;     // -1: the scene's first clip, or its rest pose without one
};

// One skeleton's scene for one export, checked as an export needs it.
LoadedScene present_checked(SceneSource& source, const Settings& settings, const PlannedExport& planned,
                            bool listing = false)
{
    try
    {
        // A mesh file holds no keys: the clip is baked only for an animation (the terminal's
        // dialog may still choose one, so an interactive export bakes it too).
        ImportOptions import = settings.import;
        import.bake_clip = !listing && (planned.type == ExportType::animation || settings.interactive);
        import.skeleton = planned.skeleton;
        import.record_source = !settings.report.empty();
        import.clip = planned.clip < 0 ? std::string() : "index:" + std::to_string(planned.clip);
        // An animation file depends on the bones alone: a stand-in mesh spares the real one's
        // cost and limits (docs/importing.md, One mesh per skeleton).
        import.stand_in_mesh = planned.type == ExportType::animation && !settings.interactive && !import.record_source;
        LoadedScene loaded = source.present(import);
        // A JSON scene says exactly what the host answers, so one without a skin exports the
        // empty file; an artist's file without a skin is a mistake worth saying.
        if (!is_json_scene_file(settings.scene))
            require_skinned_mesh(settings.scene, *loaded.scene, source.description());
        else
            warn_unless_skinned(settings.scene, *loaded.scene);
        if (planned.type == ExportType::mesh)
            require_merged_meshes_fit(settings.scene, *loaded.scene, loaded.report);
        if (planned.type == ExportType::mesh && !is_json_scene_file(settings.scene))
            require_imported_meshes_fit(settings.scene, *loaded.scene);
        return loaded;
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, settings.scene, settings.import);
    }
}

ClipSelection clips_of(const source::Description* description, const Settings& settings)
{
    if (!description)
        return {}; // a JSON scene holds its own range
    try
    {
        return select_clips(*description, settings.clips);
    }
    catch (const SceneError& e)
    {
        throw scene_failure(e, settings.scene, settings.import);
    }
}

// The asset file's stems, by the clip each names: a word that chooses other than one clip
// cannot name its file.
std::map<int, std::string> clip_stems(const Settings& settings, const source::Description* description)
{
    std::map<int, std::string> stems;
    if (settings.clip_stems.empty() || !description)
        return stems;
    for (const auto& [word, stem] : settings.clip_stems)
    {
        ClipSelection chosen;
        try
        {
            chosen = select_clips(*description, {word});
        }
        catch (const SceneError& e)
        {
            throw scene_failure(e, settings.scene, settings.import);
        }
        if (chosen.clips.size() != 1)
            throw CommandError(exit_usage, settings.asset + ": clips: \"" + word + "\" chooses " +
                                               std::to_string(chosen.clips.size()) + " clips of " +
                                               settings.scene + "; a stem names the file of one clip");
        stems[chosen.clips.front()] = stem;
    }
    return stems;
}

// STEM in OUT's folder, with the part a skeleton adds to OUT ("OUT_ROOT.vn3" gives STEM_ROOT).
std::string stem_output(const std::string& output, const std::string& skeleton_file, const std::string& stem)
{
    const std::filesystem::path path(output);
    const std::string own = path.stem().string();
    const std::string skeleton_stem = std::filesystem::path(skeleton_file).stem().string();
    const std::string part = skeleton_stem.substr(std::min(own.size(), skeleton_stem.size()));
    return (path.parent_path() / (stem + part + path.extension().string())).string();
}

// Every export of the run, in order: per skeleton, its mesh file, then an animation file per
// clip (named OUT_CLIP, or OUT_ROOT_CLIP with several skeletons, when each clip has its own;
// STEM, or STEM_ROOT, for a clip the asset file names).
std::vector<PlannedExport> plan_exports(const Settings& settings,
                                        const std::vector<std::string>& skeleton_files,
                                        const source::Description* description,
                                        const ClipSelection& selection)
{
    std::vector<std::string> clip_parts;
    if (selection.named_per_clip)
    {
        std::vector<std::string> names;
        for (int clip : selection.clips)
            names.push_back(description->clips[size_t(clip)].name);
        clip_parts = clip_file_parts(names, selection.clips);
    }
    const std::map<int, std::string> stems = clip_stems(settings, description);
    const bool several = skeleton_files.size() > 1;
    const int first_clip = selection.clips.empty() ? -1 : selection.clips.front();
    std::vector<PlannedExport> planned;
    for (size_t k = 0; k < skeleton_files.size(); ++k)
    {
        const int skeleton = several ? int(k) : -1;
        const auto animation_of = [&](int clip, const std::string& output)
        {
            const auto stem = stems.find(clip);
            return PlannedExport{
                stem == stems.end() ? output : stem_output(settings.output, skeleton_files[k], stem->second),
                ExportType::animation, skeleton, clip};
        };
        if (settings.type != ExportType::animation)
            planned.push_back({skeleton_files[k], ExportType::mesh, skeleton, first_clip});
        if (settings.type == ExportType::mesh)
            continue;
        if (!selection.named_per_clip)
            planned.push_back(animation_of(first_clip, skeleton_files[k]));
        for (size_t c = 0; c < clip_parts.size(); ++c)
            planned.push_back(
                animation_of(selection.clips[c], output_with_part(skeleton_files[k], clip_parts[c])));
    }
    return planned;
}

// Two exports of one run must not write one file (a root and a clip name can combine to
// another's: "A" with "b_c" and "A_b" with "c"); refused before anything is written.
void check_distinct_files(const std::vector<PlannedExport>& planned)
{
    std::map<std::string, std::string> seen; // lower case -> as written
    for (const PlannedExport& p : planned)
    {
        const std::string file = written_file_name(p.output, p.type);
        std::string key = file;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        const auto [earlier, first_time] = seen.emplace(key, file);
        if (!first_time)
            throw CommandError(exit_usage, "two exports of this run would write " + earlier->second +
                                               " and " + file +
                                               " (one file where letter case is ignored); choose the "
                                               "clips with --clip, or export the skeletons' clips apart");
    }
}

// What a user without --clip may not know: the other clips, or that there is none.
void note_clip_choice(const Settings& settings, const SceneSource& source)
{
    const source::Description* description = source.description();
    if (!description || settings.type == ExportType::mesh || !settings.clips.empty())
        return;
    const size_t count = description->clips.size();
    if (count == 0)
        print_warning(settings.scene + ": the scene has no clip: the animation file holds the rest pose");
    else if (count > 1 && !settings.quiet)
        print_note(settings.scene + ": clip '" + description->clips[0].name + "' exported; " +
                   std::to_string(count - 1) + " other clip" + (count > 2 ? "s" : "") +
                   " (quorv info lists them): --clip NAME, --clip INDEX or --clip all for every one");
}

ExportRequest request_for(const Settings& settings, const PlannedExport& planned)
{
    ExportRequest request;
    request.scene_name = settings.scene;
    request.output = planned.output;
    request.type = planned.type;
    request.stats = settings.stats;
    request.special_case = settings.special_case;
    request.verbose = settings.verbose;
    request.interactive = settings.interactive;
    request.answer = settings.answer;
    return request;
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
    const std::string line = written + '\0';
    if (fd > STDERR_FILENO && write(fd, line.data(), line.size()) != ssize_t(line.size()))
        print_warning(std::string(kWrittenFilesVariable) + ": cannot record " + written);
}

void note_pairs(const Settings& settings, const std::vector<std::string>& roots,
                const std::vector<std::string>& outputs)
{
    const ExportType named =
        settings.type == ExportType::animation ? ExportType::animation : ExportType::mesh;
    std::string files;
    for (size_t k = 0; k < outputs.size(); ++k)
        files += (k ? ", " : "") + written_file_name(outputs[k], named) + " (" + roots[k] + ")";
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

// --list-outputs --json: every file of the run, and the files it reads.
void print_outputs_json(const Settings& settings, const std::vector<PlannedExport>& planned,
                        const std::vector<std::string>& roots, const std::vector<std::string>& outputs,
                        const source::Description* description, std::vector<std::string> inputs)
{
    std::vector<ListedOutput> listed;
    for (const PlannedExport& p : planned)
    {
        ListedOutput file{written_file_name(p.output, p.type),
                          p.type == ExportType::animation ? "animation" : "mesh", "", ""};
        if (p.skeleton >= 0 && size_t(p.skeleton) < roots.size())
            file.skeleton = roots[size_t(p.skeleton)];
        if (p.type == ExportType::animation && p.clip >= 0 && description)
            file.clip = description->clips[size_t(p.clip)].name;
        listed.push_back(file);
    }
    if (!settings.report.empty())
        for (size_t k = 0; k < outputs.size(); ++k)
            listed.push_back({outputs.size() > 1 ? report_beside(settings.report, settings.output, outputs[k])
                                                 : settings.report,
                              "report", outputs.size() > 1 ? roots[k] : "", ""});
    if (!settings.depfile.empty())
        listed.push_back({settings.depfile, "depfile", "", ""});
    for (const std::string& file : {settings.asset, settings.skeleton_scene})
        if (!file.empty() && std::find(inputs.begin(), inputs.end(), file) == inputs.end())
            inputs.push_back(file);
    std::fputs(outputs_json(settings, listed, inputs).c_str(), stdout);
}

// --list-outputs: the files the run would write, one a line. Each export is presented
// without its keys, so that a scene the run would refuse (no skin, a range past a clip's end)
// is refused here too, with the same words.
int list_outputs(SceneSource& source, const Settings& settings, const std::vector<PlannedExport>& planned,
                 const std::vector<std::string>& outputs)
{
    for (const PlannedExport& p : planned)
        present_checked(source, settings, p, true);
    if (settings.json)
        print_outputs_json(settings, planned, source.skeletons(), outputs, source.description(),
                           source.inputs());
    else
        for (const PlannedExport& p : planned)
            std::printf("%s\n", written_file_name(p.output, p.type).c_str());
    return exit_ok;
}

// --list-outputs --json from the scene's outline where it settles the files (outputfacts.h):
// nothing is presented, and a glTF's buffers are not read.
bool list_outlined_outputs(const Settings& settings)
{
    if (!settings.skeleton_scene.empty())
        return false;
    const std::optional<OutputFacts> facts =
        outline_output_facts(settings.scene, settings.import, settings.max_input_bytes);
    if (!facts)
        return false;
    const std::vector<std::string> outputs = skeleton_outputs(settings.output, facts->skeletons);
    const std::vector<PlannedExport> planned =
        plan_exports(settings, outputs, &facts->clips, clips_of(&facts->clips, settings));
    check_distinct_files(planned);
    print_outputs_json(settings, planned, facts->skeletons, outputs, &facts->clips, facts->inputs);
    return true;
}

// The output's extension as the module lists it, and every file's folder, before the first export.
void check_before_exporting(const Settings& settings, const PluginModule& module,
                            const std::vector<PlannedExport>& planned)
{
    check_output_extension(module, settings.output,
                           settings.type == ExportType::animation ? ExportType::animation : ExportType::mesh);
    for (const PlannedExport& p : planned)
        check_output_folder(written_file_name(p.output, p.type));
}

// What the run says once, whatever the number of exports: the file pairs, the graft's notes
// and the clips chosen.
void note_once(const Settings& settings, const SceneSource& source, const std::vector<std::string>& roots,
               const std::vector<std::string>& outputs, const std::vector<std::string>& graft_notes)
{
    if (outputs.size() > 1 && !settings.quiet)
        note_pairs(settings, roots, outputs);
    for (const std::string& note : graft_notes)
        if (!settings.quiet)
            print_note(settings.scene + ": " + note);
    note_clip_choice(settings, source);
}

// The clip's three lengths under the animation file's line, said as info and inspect say them.
// The clip's lengths, read from the file written (staged until the run's files are renamed).
std::string clip_length_line(const std::string& written, const LoadedScene& loaded)
{
    const int chosen = loaded.report.chosen_clip;
    if (chosen < 0 || size_t(chosen) >= loaded.report.clips.size())
        return {};
    const Interval range = loaded.scene->GetAnimRange();
    const long long steps = (range.End() - range.Start()) / kExportGridStep;
    const ClipSummary& clip = loaded.report.clips[size_t(chosen)];
    return describe_clip_length(readable_output(written), clip.name, clip.seconds, steps);
}

// The files the dependency file names as read: the scene's, and the asset file, which chose
// what is written (a change to it makes the files again). A depfile that Make could not read
// is refused here, before any work.
std::vector<std::string> depfile_inputs(const Settings& settings, const SceneSource& source,
                                        const std::vector<PlannedExport>& planned)
{
    std::vector<std::string> targets;
    for (const PlannedExport& p : planned)
        targets.push_back(written_file_name(p.output, p.type));
    std::vector<std::string> inputs = source.inputs();
    if (!settings.asset.empty())
        inputs.push_back(settings.asset);
    if (!settings.depfile.empty())
        check_depfile_names(targets, inputs);
    return inputs;
}

// What the run's exports say and leave, one export after another.
struct ExportRun
{
    SaidOnce warnings, notes;
    // The files of one scene refused for one reason (--type both over the vertex limit: the
    // mesh's refusal is the animation's) are one error line.
    std::set<std::string> errors_said;
    // What the files cannot hold, over every file written: one line at the end.
    DroppedContent dropped;
    bool animation = false;
    int largest = exit_ok;
    std::vector<std::string> written_files, reports;
    std::vector<bool> animations;
    std::vector<std::string> clip_lines;       // beside each written file: its clip's lengths, or ""
    std::map<int, std::string> meshes_written; // by skeleton, for the pair's report
};

// One planned export: presented (the source let go after the `last`), its warnings and notes
// said, exported through the module, its report written. With `several` exports a failure is
// said and counted in the run; with one it is thrown.
void export_planned(const Settings& settings, SceneSource& source, const PlannedExport& p, bool last,
                    bool several_skeletons, bool several, PluginModule& module, ExportRun& run)
{
    LoadedScene loaded = present_checked(source, settings, p);
    if (last)
        source.release();
    // With several skeletons each pair gets a report of its own, named like its files.
    Settings measured = settings;
    if (several_skeletons && !settings.report.empty())
        measured.report = report_beside(settings.report, settings.output, p.output);
    if (!measured.report.empty())
        check_report_source(measured, loaded);
    run.warnings.print(settings.scene, loaded.report.warnings, false);
    if (p.type != ExportType::mesh)
    {
        run.warnings.print(settings.scene, loaded.report.clip_warnings, false);
        run.animation = true;
    }
    add_dropped(run.dropped, loaded.report.dropped);
    if (settings.verbose)
        run.notes.print(settings.scene, loaded.report.notes, true);

    try
    {
        const std::string written = export_with_module(module, *loaded.scene, request_for(settings, p));
        run.written_files.push_back(written);
        run.animations.push_back(p.type == ExportType::animation);
        // --type both measures the pair: after the mesh file, with its animation.
        if (p.type == ExportType::mesh)
            run.meshes_written[p.skeleton] = written;
        if (!measured.report.empty() &&
            (settings.type != ExportType::both || p.type == ExportType::animation))
        {
            write_rigid_report(measured, module, loaded, written,
                               p.type == ExportType::animation ? run.meshes_written[p.skeleton] : "");
            run.reports.push_back(measured.report);
        }
        run.clip_lines.push_back(p.type == ExportType::animation ? clip_length_line(written, loaded) : "");
    }
    catch (const CommandError& e)
    {
        if (!several)
            throw;
        if (run.errors_said.insert(e.what()).second)
            print_error(e.what());
        run.largest = std::max(run.largest, int(e.code()));
    }
}

// A complete run's files renamed over their outputs, then each said in a line.
void commit_and_say(const Settings& settings, OutputCommit& commit, const ExportRun& run,
                    const std::vector<std::string>& inputs)
{
    // Written only after a complete export, so a build never takes a failed one as done.
    if (!settings.depfile.empty())
        write_depfile(settings.depfile, run.written_files, inputs);
    // The files first, then their reports, the dependency file last: a build that sees it
    // finds everything it names.
    std::vector<std::string> order = run.written_files;
    order.insert(order.end(), run.reports.begin(), run.reports.end());
    if (!settings.depfile.empty())
        order.push_back(settings.depfile);
    commit.commit(order);
    for (const std::string& written : run.written_files)
        record_written(written);
    commit.release_signals(); // a signal that came during the renames ends the run here
    for (size_t n = 0; n < run.written_files.size(); ++n)
    {
        if (!settings.quiet)
        {
            std::printf("wrote %s (%s)\n", run.written_files[n].c_str(),
                        describe_written_file(run.written_files[n], run.animations[n]).c_str());
            if (!run.clip_lines[n].empty())
                std::printf("  %s\n", run.clip_lines[n].c_str());
        }
    }
}

} // namespace

int export_every_skeleton(const Settings& settings)
{
    if (settings.list_outputs && settings.json && list_outlined_outputs(settings))
        return exit_ok;
    std::vector<std::string> graft_notes;
    // With one file to read, the module loads while a reader's child reads it (none does for
    // glTF and JSON, read in this process): the child is made before the module is loaded. A
    // module that cannot be loaded is told once the scene has been read, as it would be after.
    std::optional<PluginModule> module;
    std::exception_ptr module_failure;
    std::function<void()> load_module;
    if (settings.skeleton_scene.empty() && !settings.list_outputs)
        load_module = [&]
        {
            try
            {
                module.emplace(module_path(settings.module));
            }
            catch (...)
            {
                module_failure = std::current_exception();
            }
        };
    const std::unique_ptr<SceneSource> source = open_scene_source(settings, graft_notes, load_module);
    const std::vector<std::string>& roots = source->skeletons();
    const std::vector<std::string> outputs = skeleton_outputs(settings.output, roots);
    const std::vector<PlannedExport> planned =
        plan_exports(settings, outputs, source->description(), clips_of(source->description(), settings));
    check_distinct_files(planned);
    if (settings.list_outputs)
        return list_outputs(*source, settings, planned, outputs);

    if (module_failure)
        std::rethrow_exception(module_failure);
    if (!module)
        module.emplace(module_path(settings.module));
    check_before_exporting(settings, *module, planned);
    note_once(settings, *source, roots, outputs, graft_notes);
    const bool several = planned.size() > 1;

    // One set of threads for the run's long loops (the clip bake, the grid fill, the exporter's
    // key arithmetic), made after every read: a reader's child is forked from one thread.
    platform::WorkerPool pool(settings.threads > 0 ? unsigned(settings.threads - 1)
                                                   : platform::spare_processors(platform::default_spare_threads));
    const platform::PoolLoan loan(pool);

    const std::vector<std::string> inputs = depfile_inputs(settings, *source, planned);

    // Every file of the run is staged, and renamed once all of them are whole.
    OutputCommit commit;
    ExportRun run;
    for (const PlannedExport& p : planned)
        export_planned(settings, *source, p, &p == &planned.back(), outputs.size() > 1, several, *module,
                       run);
    if (const std::string line = dropped_line(run.dropped, run.animation); !line.empty())
        run.warnings.print(settings.scene, {line}, false);
    // All or nothing: one failed export of the run leaves every old output as it was.
    if (run.largest != exit_ok)
    {
        // Every file refused for one reason (--type both over the vertex limit) is that one line.
        if (!run.written_files.empty() || run.errors_said.size() > 1)
            print_error(settings.scene + ": nothing was written: " +
                        std::to_string(planned.size() - run.written_files.size()) + " of " +
                        std::to_string(planned.size()) + " exports failed");
        return run.largest;
    }
    commit_and_say(settings, commit, run, inputs);
    return run.largest;
}

int run_export_command(const Settings& settings)
{
    if (settings.interactive && !platform::TerminalDriver::available())
        throw CommandError(exit_usage, "--interactive: standard input is not a terminal");
    for (const std::string& warning : settings.warnings)
        print_warning(warning);
    if (settings.verbose)
        for (const std::string& note : settings.asset_notes)
            print_note(note);

    // The file written is the one that must not be a folder (an animation's name ends in "a").
    // A list of the outputs touches nothing, the folder included (a build may list first, then make it).
    if (!settings.list_outputs)
        check_output_folder(written_file_name(settings.output, settings.type));
    install_save_test_hooks_from_environment();

    return export_every_skeleton(settings);
}
