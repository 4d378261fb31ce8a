#include "host/cli/commands/batchexport.h"

#include "host/cli/commands/exportcommand.h"
#include "host/cli/commands/filesummary.h"
#include "host/cli/exitcodes.h"
#include "host/cli/messages.h"
#include "host/cli/module/moduleexport.h"
#include "host/cli/module/pluginloader.h"
#include "host/cli/options/assetfile.h"
#include "host/cli/options/exportoutput.h"
#include "platform/workers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

// One scene of the batch and the process that exports it.
struct Job
{
    std::string scene;
    std::string output;
    std::string asset; // NAME.quorv.json beside the scene, when there is one and no --asset
    pid_t pid = -1;
    TempFile out, err;              // what the process wrote on its standard output and error
    TempFile written;               // the files it wrote, one a line (exportcommand.h)
    int status = -1;                // its exit status once it ended
    int stopped_by = 0;             // the batch's stop signal, when that is what ended it
    std::vector<std::string> files; // read from `written` once it ended
};

const char* meaning(int status)
{
    switch (status)
    {
    case exit_ok:
        return "written";
    case exit_usage:
        return "usage";
    case exit_scene:
        return "the scene cannot be read";
    case 3:
        return "ended by the exporter";
    case exit_export:
        return "the export failed";
    case exit_output_folder:
        return "the output cannot be written";
    case exit_module:
        return "the module cannot be loaded";
    }
    return "failed";
}

std::string this_program()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        throw CommandError(exit_export,
                           "cannot find the quorv program itself (/proc/self/exe): " + error.message());
    return self.string();
}

std::vector<std::string> environment_without(const char* name)
{
    const std::string prefix = std::string(name) + "=";
    std::vector<std::string> kept;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0)
            kept.emplace_back(*entry);
    return kept;
}

// The files an ended export listed (exportcommand.h); its one output when it listed none.
std::vector<std::string> written_files(std::FILE* list, const std::string& output)
{
    std::vector<std::string> files;
    std::rewind(list);
    std::string line;
    for (int c; (c = std::fgetc(list)) != EOF;)
        if (c != '\0')
            line += char(c);
        else if (!line.empty())
            files.push_back(std::move(line)), line.clear();
    if (files.empty())
        files.push_back(output);
    return files;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

// One job's share of the threads: the processors quorv may run on split among the jobs that
// run at once (each job caps its own at eight).
unsigned threads_per_job(int jobs)
{
    const unsigned all = platform::spare_processors(~0u) + 1;
    return std::max(1u, all / unsigned(jobs));
}

// A file in memory for what an export says: no folder of temporary files is touched, and no
// other export inherits it (close-on-exec; the export's own is made inheritable in its child).
TempFile memory_file(const char* name)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "w+");
    if (fd >= 0 && !file)
        close(fd);
    return TempFile(file);
}

// Everything is built before the fork: the child only calls what is safe after it.
void start(Job& job, const std::string& program, const Settings& settings)
{
    job.out = memory_file("quorv-export-output");
    job.err = memory_file("quorv-export-messages");
    job.written = memory_file("quorv-export-written");
    if (!job.out || !job.err || !job.written)
        throw CommandError(exit_export, "cannot make a temporary file for the output of " + job.scene);
    std::vector<std::string> words{program, "export"};
    words.insert(words.end(), settings.forwarded.begin(), settings.forwarded.end());
    // Side by side, the jobs share the processors instead of each taking all of them.
    if (settings.threads == 0 && settings.jobs > 1)
        words.insert(words.end(), {"--threads", std::to_string(threads_per_job(settings.jobs))});
    // Quiet, for the table says what was written; but --verbose asked to see everything.
    if (!settings.verbose)
        words.push_back("--quiet");
    if (!job.asset.empty())
        words.insert(words.end(), {"--asset", job.asset});
    words.insert(words.end(), {"-o", job.output, "--", job.scene});
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int out = fileno(job.out.get()), err = fileno(job.err.get()), written = fileno(job.written.get());
    // A scene with several skeletons writes several files: the export lists them here.
    std::vector<std::string> environment = environment_without(kWrittenFilesVariable);
    environment.push_back(std::string(kWrittenFilesVariable) + "=" + std::to_string(written));
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::fflush(nullptr); // nothing buffered is written twice
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw CommandError(exit_export, std::string("cannot open /dev/null: ") + std::strerror(errno));
    // Started from the batch's main thread: the parent-death signal fires when the thread that
    // started the child ends, and this one ends only with the batch. vfork, since a copy of
    // the batch's memory costs more than the export's start (the child only makes system
    // calls until execve); every signal is held meanwhile, so no handler of the batch runs in
    // the child.
    const pid_t batch = getpid();
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    job.pid = vfork();
    if (job.pid == 0)
    {
        // A batch killed outright (SIGKILL) takes its exports with it: SIGTERM, which the
        // export answers by removing its temporary files. A batch that ended before the
        // request was made is seen by the parent's change.
        struct sigaction default_action = {};
        default_action.sa_handler = SIG_DFL;
        sigaction(SIGTERM, &default_action, nullptr);
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != batch || dup2(in, STDIN_FILENO) < 0 ||
            dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 || fcntl(written, F_SETFD, 0) != 0)
            _exit(exit_export);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(exit_export);
    }
    const int start_error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(in);
    if (job.pid < 0)
        throw CommandError(exit_export,
                           "cannot start the export of " + job.scene + ": " + std::strerror(start_error));
}

int status_of(int wait_status)
{
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    return exit_export; // killed by a signal: the export did not finish
}

void copy_out(std::FILE* from, std::FILE* to)
{
    std::rewind(from);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, from)) > 0;)
        std::fwrite(buffer, 1, n, to);
    std::fflush(to);
}

// An export's own messages are bounded already, so the room here passes them whole (their
// escapes and a box's caption included); it stops what was not: a sanitizer's report, a
// line cut off when the process was killed.
constexpr size_t passed_line_limit = 16 * message_limit;

// What an export said on standard error, a line at a time through the bound.
void copy_messages(std::FILE* from, std::FILE* to)
{
    std::rewind(from);
    std::string line;
    const auto put = [&]
    {
        std::fprintf(to, "%s\n", bounded_line(line, passed_line_limit).c_str());
        line.clear();
    };
    for (int c; (c = std::fgetc(from)) != EOF;)
        if (c == '\n')
            put();
        else
            line += char(c);
    if (!line.empty())
        put();
    std::fflush(to);
}

void report_finished(Job& job, int wait_status, size_t done, size_t total, bool progress)
{
    job.status = status_of(wait_status);
    job.files = written_files(job.written.get(), job.output);
    const bool stopped = job.stopped_by != 0; // by the batch's own signal: the table says so
    // An export that renamed its files has recorded them before a stop signal could end it.
    std::rewind(job.written.get());
    if (job.stopped_by != 0 && std::fgetc(job.written.get()) != EOF)
    {
        job.status = exit_ok;
        job.stopped_by = 0;
    }
    job.written.reset();
    copy_out(job.out.get(), stdout);
    if (progress)
    {
        std::string line = "[" + std::to_string(done) + "/" + std::to_string(total) + "] " + job.scene +
                           (job.asset.empty() ? "" : " (with " + job.asset + ")") + ": ";
        line += job.status == exit_ok
                    ? "wrote " + joined(job.files)
                    : std::string(meaning(job.status)) + " (status " + std::to_string(job.status) + ")";
        std::fprintf(stderr, "%s\n", bounded_line(line).c_str());
    }
    if (WIFSIGNALED(wait_status) && !stopped)
        print_error(job.scene + ": the export process ended by signal " +
                    std::to_string(WTERMSIG(wait_status)));
    copy_messages(job.err.get(), stderr);
    job.out.reset();
    job.err.reset();
}

// A batch stopped by SIGINT or SIGTERM (a cancelled build) stops its exports too: each gets
// the signal and is waited for, so none goes on writing once quorv is gone; then quorv ends by
// the same signal, as a build tool expects of the commands it runs.
volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void note_stop_signal(int signal)
{
    g_stop_signal = signal;
}

class StopSignals
{
public:
    StopSignals()
    {
        struct sigaction action = {};
        action.sa_handler = note_stop_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: the wait for the exports returns to look at the flag
        sigaction(SIGINT, &action, &previous_int_);
        sigaction(SIGTERM, &action, &previous_term_);
    }
    ~StopSignals() { restore(); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    void restore()
    {
        sigaction(SIGINT, &previous_int_, nullptr);
        sigaction(SIGTERM, &previous_term_, nullptr);
    }

private:
    struct sigaction previous_int_ = {}, previous_term_ = {};
};

void print_table(const std::vector<Job>& all, ExportType type, int stop_signal);

const char* signal_name(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

// Nothing new is started; the running exports get the signal and are waited for, what they
// said is passed on, the table says what was written, what failed and what was not started,
// and quorv ends by the same signal.
[[noreturn]] void stop_all(std::vector<Job>& all, int signal, StopSignals& handlers, const Settings& settings,
                           size_t done, bool progress)
{
    for (const Job& job : all)
        if (job.pid > 0 && job.status < 0)
            kill(job.pid, signal);
    for (Job& job : all)
        if (job.pid > 0 && job.status < 0)
        {
            int wait_status = 0;
            while (waitpid(job.pid, &wait_status, 0) < 0 && errno == EINTR)
            {
            }
            if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal)
                job.stopped_by = signal;
            report_finished(job, wait_status, ++done, all.size(), progress);
        }
    if (!settings.quiet)
        print_table(all, settings.type, signal);
    std::fflush(nullptr);
    handlers.restore();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal); // the signal's default is to end the process; this is not reached
}

// Runs every job, at most `jobs` at a time, and reports each as it ends.
void run_jobs(std::vector<Job>& all, const Settings& settings, bool progress)
{
    const std::string program = this_program();
    StopSignals handlers;
    size_t next = 0, running = 0, done = 0;
    while (done < all.size())
    {
        if (g_stop_signal != 0)
            stop_all(all, g_stop_signal, handlers, settings, done, progress);
        while (next < all.size() && running < static_cast<size_t>(settings.jobs) && g_stop_signal == 0)
        {
            start(all[next++], program, settings);
            ++running;
        }
        int wait_status = 0;
        const pid_t ended = waitpid(-1, &wait_status, 0);
        if (ended < 0)
        {
            if (errno == EINTR)
                continue;
            throw CommandError(exit_export, std::string("waiting for the exports: ") + std::strerror(errno));
        }
        auto job = std::find_if(all.begin(), all.end(), [&](const Job& j) { return j.pid == ended; });
        if (job == all.end() || job->status >= 0)
            continue; // not one of ours
        --running;
        // The next export starts before this one's words are passed on: no slot waits for them.
        while (next < all.size() && running < static_cast<size_t>(settings.jobs) && g_stop_signal == 0)
        {
            start(all[next++], program, settings);
            ++running;
        }
        report_finished(*job, wait_status, ++done, all.size(), progress);
    }
}

// A scene of --type both wrote both kinds: an animation file's name ends in "a".
bool is_animation_file(const std::string& file, ExportType type)
{
    return type == ExportType::animation || (type == ExportType::both && !file.empty() && file.back() == 'a');
}

std::string result_of(const Job& job)
{
    if (job.pid < 0)
        return "not started";
    if (job.stopped_by != 0)
        return std::string("stopped (") + signal_name(job.stopped_by) + ")";
    return meaning(job.status);
}

void print_table(const std::vector<Job>& all, ExportType type, int stop_signal)
{
    // The names are the user's, and may hold anything a file name can: shown as messages are.
    std::vector<std::string> scenes;
    size_t width = 5; // "scene"
    for (const Job& job : all)
    {
        scenes.push_back(bounded_line(job.scene));
        width = std::max(width, scenes.back().size());
    }
    std::printf("%-*s  status  result\n", static_cast<int>(width), "scene");
    size_t written = 0, not_started = 0;
    int largest = exit_ok;
    for (size_t j = 0; j < all.size(); ++j)
    {
        const Job& job = all[j];
        if (job.pid < 0)
        {
            ++not_started;
            std::printf("%-*s  %6s  %s\n", static_cast<int>(width), scenes[j].c_str(), "-",
                        result_of(job).c_str());
            continue;
        }
        // A scene of several skeletons wrote a file per skeleton: a line each.
        const size_t lines = job.status == exit_ok ? job.files.size() : 1;
        for (size_t f = 0; f < lines; ++f)
        {
            const std::string result =
                job.status == exit_ok
                    ? bounded_line(
                          job.files[f] + " (" +
                          describe_written_file(job.files[f], is_animation_file(job.files[f], type)) + ")")
                    : result_of(job);
            if (f == 0)
                std::printf("%-*s  %6d  %s\n", static_cast<int>(width), scenes[j].c_str(), job.status,
                            result.c_str());
            else
                std::printf("%-*s  %6s  %s\n", static_cast<int>(width), "", "", result.c_str());
        }
        written += job.status == exit_ok;
        largest = std::max(largest, job.status);
    }
    const size_t failed = all.size() - written - not_started;
    if (stop_signal != 0)
        std::printf("%zu scene%s: %zu written, %zu failed, %zu not started; stopped by %s\n", all.size(),
                    all.size() == 1 ? "" : "s", written, failed, not_started, signal_name(stop_signal));
    else
        std::printf("%zu scene%s: %zu written, %zu failed; exit status %d\n", all.size(),
                    all.size() == 1 ? "" : "s", written, failed, largest);
}

// Makes the batch's folder with its parents; a part of the path that is a file is named.
void make_output_folder(const std::string& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    fs::create_directories(folder, error);
    if (!error)
        return;
    const std::string reason = error.message();
    for (fs::path part = fs::path(folder); !part.empty() && part != part.root_path();
         part = part.parent_path())
        if (fs::exists(fs::symlink_status(part, error)) && !fs::is_directory(part, error))
            throw CommandError(exit_output_folder, folder + ": cannot make the output folder: " +
                                                       part.string() + " is a file, not a folder");
    throw CommandError(exit_output_folder, folder + ": cannot make the output folder: " + reason);
}

} // namespace

int run_batch_export(const Settings& settings)
{
    std::vector<Job> all(settings.scenes.size());
    for (size_t i = 0; i < all.size(); ++i)
    {
        all[i].scene = settings.scenes[i];
        all[i].output = output_in_folder(settings.output_folder, all[i].scene, settings.type);
        // --asset, given for every scene, wins over each scene's own file.
        const std::string companion = companion_asset_file(all[i].scene);
        std::error_code error;
        if (settings.asset.empty() && fs::is_regular_file(companion, error))
            all[i].asset = companion;
    }
    // What would fail every scene is said once, before any work.
    make_output_folder(settings.output_folder);
    check_output_folder(all.front().output);
    {
        PluginModule module(module_path(settings.module));
    }
    // The warnings about the options (settings.warnings) come from each scene's own export.

    run_jobs(all, settings, !settings.quiet && isatty(STDERR_FILENO) == 1);
    if (!settings.quiet)
        print_table(all, settings.type, 0);
    int largest = exit_ok;
    for (const Job& job : all)
        largest = std::max(largest, job.status);
    return largest;
}
