#include "host/cli/module/moduleexport.h"

#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/cli/module/debugcapture.h"
#include "host/cli/module/dialoganswers.h"
#include "host/cli/module/interruptcleanup.h"
#include "host/cli/module/savetesthooks.h"
#include "host/cli/options/inputlimit.h"
#include "host/import/sceneloader.h"
#include "host/scene/gridfill.h"
#include "host/scene/sceneservices.h"
#include "host/tools/sceneinfo.h"
#include "hostsdk/hostservices.h"
#include "platform/batchdriver.h"
#include "platform/lasterror.h"
#include "platform/outputfile.h"
#include "platform/terminaldriver.h"
#include "platform/window.h"
#include "platform/workers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// The exporter's options dialog and the texts of the controls the command line clicks.
constexpr int options_dialog = 102;
constexpr int stats_dialog = 103;
constexpr const char* mesh_button = "Mesh";
constexpr const char* animation_button = "Animation";
constexpr const char* stats_box = "Display Stats";
constexpr const char* special_case_box = "Special Case";

bool same_nocase(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string folder_of(const std::string& output)
{
    fs::path parent = fs::path(output).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The host's main window: the owner of the exporter's dialogs, gone with the export.
class MainWindow
{
public:
    MainWindow() : window_(platform::create_window("quorv", platform::Rect{0, 0, 1280, 800}, nullptr)) {}
    ~MainWindow() { platform::destroy_window(window_); }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    platform::WindowHandle handle() const { return window_; }

private:
    platform::WindowHandle window_;
};

// The clicks on the exporter's options dialog that the request asks for.
std::vector<std::string> option_clicks(const ExportRequest& request)
{
    std::vector<std::string> clicks{request.type == ExportType::animation ? animation_button : mesh_button};
    if (request.stats)
        clicks.push_back(stats_box);
    if (request.special_case)
        clicks.push_back(special_case_box);
    return clicks;
}

// Why DoExport returned 0, as the error of the command.
[[noreturn]] void throw_export_failure(const ExportRequest& request, const std::string& written,
                                       const DialogAnswers& answers, const DebugCapture& capture)
{
    // The exporter's save says why the file could not be written; that is the output's
    // fault, not the export's.
    if (const unsigned save_error = platform::save_failure(); save_error != platform::error_success)
        throw CommandError(exit_output_folder,
                           written + ": cannot write the file: " + platform::error_words(save_error) +
                               "; it was left as it was");
    std::optional<std::intptr_t> options = answers.last_result(options_dialog);
    std::string reason = capture.reason();
    if (options && *options != 1)
        reason = "the export was cancelled in the options dialog";
    else if (reason.empty())
        reason = "the exporter gave no reason (--verbose shows its output)";
    throw CommandError(exit_export, request.scene_name + ": the export failed: " + reason);
}

// Permission bits do not tell (a read-only file system, or root, who passes every access
// check): the folder is writable when a file can be made in it. The file made has no name, so
// a kill at any moment leaves nothing; only a file system that cannot make one is tried with
// a named file, made and removed.
bool folder_takes_files(const std::string& folder)
{
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    {
        std::string probe = (fs::path(folder) / ".quorv-write-test-XXXXXX").string();
        fd = mkstemp(probe.data());
        if (fd >= 0)
            unlink(probe.c_str());
    }
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace

std::string written_file_name(const std::string& output, ExportType type)
{
    std::string name = output;
    if (type == ExportType::animation && !name.empty())
        name.back() = 'a';
    return name;
}

void check_output_folder(const std::string& output)
{
    const std::string folder = folder_of(output);
    std::error_code error;
    if (fs::is_directory(output, error))
        throw CommandError(exit_output_folder, output + ": is a folder; give the file to write (or " +
                                                   output + "/ for STEM.vn3 in it)");
    const auto status = fs::status(folder, error);
    if (!fs::exists(status))
        throw CommandError(exit_output_folder, output + ": the output folder " + folder + " does not exist");
    if (!fs::is_directory(status))
        throw CommandError(exit_output_folder, output + ": " + folder + " is not a folder");

    if (!folder_takes_files(folder))
        throw CommandError(exit_output_folder, output + ": the output folder " + folder + " is not writable");
}

void check_output_extension(const PluginModule& module, const std::string& output, ExportType type)
{
    ExporterPtr exporter = module.create_exporter();
    std::vector<std::string> extensions;
    for (int n = 0; n < exporter->ExtCount(); ++n)
        if (const char* ext = exporter->Ext(n))
            extensions.push_back(ext);
    if (extensions.empty())
        throw CommandError(exit_module, module.path() + ": the exporter lists no file extension");

    // A mesh goes to the mesh file's extension, the first; an animation may be named either
    // way, since the exporter writes it under the name ending in "a" anyway.
    const size_t accepted = type == ExportType::mesh ? 1 : extensions.size();
    const std::string ext = fs::path(output).extension().string();
    for (size_t n = 0; n < accepted; ++n)
        if (ext.size() > 1 && same_nocase(ext.substr(1), extensions[n]))
            return;

    std::string wanted;
    for (size_t n = 0; n < accepted; ++n)
        wanted += (n == 0 ? "." : " or .") + extensions[n];
    throw CommandError(exit_usage, output + ": " + (type == ExportType::mesh ? "a mesh" : "an animation") +
                                       " is written to a " + wanted + " file");
}

std::string export_with_module(const PluginModule& module, Scene& scene, const ExportRequest& request)
{
    const std::string written = written_file_name(request.output, request.type);
    std::error_code error;
    const bool existed = fs::exists(written, error);
    // Within a run's commit step (module/outputcommit.h) the file is staged, not yet there.
    const auto written_now = [&]
    { return platform::is_staged(written.c_str()) || fs::exists(written, error); };

    platform::BatchDriver batch;
    batch.set_answer(request.answer);
    platform::TerminalDriver terminal;
    platform::UiDriver& user = request.interactive ? static_cast<platform::UiDriver&>(terminal) : batch;
    DialogAnswers answers(user, request.verbose || request.interactive);
    answers.answer(options_dialog, option_clicks(request));
    // The statistics are what --stats asked to see: on standard output, in every batch run.
    if (!request.interactive)
        answers.print(stats_dialog, stdout);
    InstalledDriver installed(answers);

    MainWindow window;
    scene.set_main_window(window.handle());
    SceneServices services(scene.frame_rate());

    // An animation export shares one set of threads: the grid fill's (the sampler asks for
    // every bone at every key time), then the exporter's; the run's, when it lent one
    // (commands/exportcommand.cpp), else the export's own. They start only when some work is shared.
    std::optional<platform::WorkerPool> own_pool;
    std::optional<platform::PoolLoan> loan;
    platform::WorkerPool* pool = platform::lent_pool();
    if (!pool)
    {
        own_pool.emplace(request.type == ExportType::animation
                             ? platform::spare_processors(platform::default_spare_threads)
                             : 0);
        loan.emplace(*own_pool);
        pool = &*own_pool;
    }
    if (request.type == ExportType::animation)
        fill_grid_world_transforms(scene, pool);
    ExporterPtr exporter = module.create_exporter();
    DebugCapture capture(request.verbose);
    platform::report_save_failure(platform::error_success);
    int result;
    {
        InterruptCleanup cleanup;
        // The export interface, the prompt suppression and the options word are not consulted
        // by the exporter: its options dialog is asked on every export.
        result = exporter->DoExport(request.output.c_str(), nullptr, &scene, 0, 0);
    }
    exporter.reset();
    batch.flush();
    scene.set_main_window(nullptr);

    if (!answers.refusal().empty())
        throw CommandError(exit_usage,
                           "the exporter's options dialog refused a choice: " + answers.refusal());

    const bool there = written_now();
    if (result == 0)
    {
        // Nothing half-made stays behind under the name asked for.
        platform::discard_staged(written.c_str());
        if (there && !existed && fs::exists(written, error))
            fs::remove(written, error);
        throw_export_failure(request, written, answers, capture);
    }
    if (!there)
        throw CommandError(exit_export, request.scene_name + ": the exporter reported success but " +
                                            written + " was not written");
    return written;
}
