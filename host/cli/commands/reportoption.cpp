/*
 * Measures written export files against the source's own skinning and writes the result as a JSON
 * report. check_report_source must pass first, because write_rigid_report dereferences the source
 * record without testing it. The measure needs a mesh in every case, so an animation exported
 * without one gets a temporary mesh made by the same module. The files are then read back,
 * measured, and the report written through the same commit step as the exports.
 */
#include "host/cli/commands/reportoption.h"

#include "host/cli/exitcodes.h"
#include "host/cli/module/moduleexport.h"
#include "host/cli/module/outputcommit.h"
#include "host/import/present/weldrecord.h"
#include "host/tools/reportformat.h"
#include "host/tools/rigidreport.h"
#include "host/tools/writtenfile.h"
#include "platform/lasterror.h"
#include "platform/outputfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace
{

// Returns the file only if it loads, is of the expected kind and is readable; every other result
// ends in a CommandError, so callers can use the contents directly.
WrittenFile read_back(const std::string& path, FileKind kind)
{
    try
    {
        WrittenFile file = load_written_file(readable_output(path));
        if (file.kind == kind && file.status != MeshFile::unreadable)
            return file;
    }
    catch (const UnreadableFile& e)
    {
        throw CommandError(exit_export, std::string("--report: ") + e.what());
    }
    throw CommandError(exit_export, "--report: " + path + ": the written file cannot be read back");
}

// A folder of our own for the mesh an animation's report needs, removed when done.
class TemporaryFolder
{
public:
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards. If
    // this throws, no destructor runs, and no folder was made.
    TemporaryFolder()
    {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "quorv-report-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data()))
            throw CommandError(exit_output_folder,
                               std::string("--report: no temporary folder for the mesh: ") +
                                   std::strerror(errno));
        path_ = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would end the program when another exception is already under way.
    ~TemporaryFolder()
    {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    // Not copyable, since two owners would each remove the same folder.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Through the run's commit step, like the files it measures (module/outputcommit.h).
void write_report_file(const std::string& path, const std::string& text)
{
    if (!platform::write_file_replacing(path.c_str(), text.data(), text.size()))
        throw CommandError(exit_output_folder, path + ": the report cannot be written: " +
                                                   platform::error_words(platform::last_error()));
}

} // namespace

void check_report_source(const Settings& settings, const LoadedScene& loaded)
{
    if (!loaded.report.source || !loaded.report.source->description)
        throw CommandError(exit_usage, settings.scene +
                                           ": --report measures an export against the source's own skinning; "
                                           "a JSON scene has none (give a glTF, FBX or COLLADA scene)");
    // The report must not take the export's place, and a report that cannot be written is
    // known before the export is made.
    std::error_code report_error, written_error;
    // weakly_canonical resolves links and dots in the part of the path that exists and accepts a
    // missing remainder, so two spellings of one file compare equal before either is written.
    const fs::path report = fs::weakly_canonical(settings.report, report_error);
    for (ExportType type : {ExportType::mesh, ExportType::animation})
    {
        // Only names this run would write are compared: with type mesh the animation name is
        // skipped, with both each is tested.
        if (settings.type != ExportType::both && settings.type != type)
            continue;
        const fs::path written =
            fs::weakly_canonical(written_file_name(settings.output, type), written_error);
        if (!report_error && !written_error && report == written)
            throw CommandError(exit_usage, "--report " + settings.report + ": is the file the export writes");
    }
    check_output_folder(settings.report);
}

// Decides what `written` is from the other arguments: with pair_mesh it is the animation and
// pair_mesh its mesh; without one, it is the mesh when the type is mesh, and otherwise an
// animation whose mesh has to be made here.
void write_rigid_report(const Settings& settings, const PluginModule& module, LoadedScene& loaded,
                        const std::string& written, const std::string& pair_mesh)
{
    const SourceRecord& record = *loaded.report.source;
    // Filled only when a temporary mesh is needed. As a local it removes the folder on every way
    // out, exceptions included, and it also marks that case further down.
    std::optional<TemporaryFolder> folder;
    std::string mesh_path = written;
    std::string animation_path;
    if (!pair_mesh.empty())
    {
        animation_path = written;
        mesh_path = pair_mesh;
    }
    else if (settings.type != ExportType::mesh)
    {
        animation_path = written;
        folder.emplace();
        ExportRequest request;
        request.scene_name = settings.scene;
        // The mesh takes the animation's stem: out/Walk.vna gives Walk.vn3 in the temporary
        // folder.
        request.output = folder->path() + "/" + fs::path(written).stem().string() + ".vn3";
        request.type = ExportType::mesh;
        request.special_case = settings.special_case; // the same mesh the user's export would make
        request.answer = settings.answer;
        mesh_path = export_with_module(module, *loaded.scene, request);
    }
    const WrittenFile mesh = read_back(mesh_path, FileKind::mesh);
    std::optional<WrittenFile> animation;
    if (!animation_path.empty())
        animation = read_back(animation_path, FileKind::animation);
    // Must come after read_back has loaded the mesh, and before the run commits its staged files,
    // or the temporary mesh would be among them.
    if (folder)
        platform::discard_staged(mesh_path.c_str()); // the measure's own mesh is not an output

    // Key reduction concerns animations alone, so a mesh-only report leaves it out even if the
    // load reduced keys.
    const bool reduced = animation && loaded.report.keys_reduced;
    RigidReport report = measure_rigid_error(record, *mesh.mesh, animation ? animation->animation.get() : nullptr,
                                             reduced);
    if (reduced)
    {
        const auto& keys = loaded.report.key_reduction;
        report.keys = {true, keys.stated, keys.worst, keys.kept, keys.total};
    }
    // A mesh measured from a temporary export is named by what the user has: none.
    const std::string mesh_name = folder ? std::string() : mesh_path;
    // Both names may be empty here: the mesh's when it was temporary, the animation's when only a
    // mesh was measured.
    write_report_file(settings.report,
                      json_text(rigid_report_json(report, settings.scene, mesh_name, animation_path)));
    // The summary goes to standard error, which keeps it apart from anything on standard output.
    if (settings.verbose)
        std::fputs(rigid_report_summary(report).c_str(), stderr);
}
