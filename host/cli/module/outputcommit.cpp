/*
 * Wraps a run's writes in one staging period, from construction to destruction. The list of staged
 * files lives in the platform layer, and the object adds the checks, the commit state and the
 * signal mask to restore.
 */
#include "host/cli/module/outputcommit.h"

#include "host/cli/exitcodes.h"
#include "platform/lasterror.h"
#include "platform/outputfile.h"

#include <csignal>
#include <pthread.h>

OutputCommit::OutputCommit() : checks_(default_commit_checks())
{
    platform::begin_staging();
}

OutputCommit::~OutputCommit()
{
    // Staged files are discarded before the signals are let through, since a pending one may end
    // the process at once.
    platform::end_staging();
    release_signals();
}

void OutputCommit::release_signals()
{
    // before_commit_ is filled only by commit(), so held_ guards its use and makes a second
    // release harmless.
    if (held_)
        pthread_sigmask(SIG_SETMASK, &before_commit_, nullptr);
    held_ = false;
}

void OutputCommit::add_check(CommitCheck check)
{
    checks_.push_back(std::move(check));
}

void OutputCommit::commit(const std::vector<std::string>& order)
{
    if (committed_)
        return;
    std::vector<StagedOutput> staged;
    for (const std::string& output : platform::staged_outputs())
        staged.push_back({output, platform::staged_readable_path(output.c_str())});
    for (const CommitCheck& check : checks_)
        check(staged);
    // Set after the checks, so a refused commit is not counted as done, and before the renames, so
    // a later call does nothing even if one fails.
    committed_ = true;
    if (staged.empty())
        return;
    // Held until release_signals() once the renames succeed, so the run can say what it wrote
    // before a signal that came meanwhile ends it.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, &before_commit_);
    held_ = true;
    platform::CommitFailure failure;
    if (platform::commit_staged(order, &failure))
        return;
    release_signals();
    const std::string kept = failure.renamed > 0  ? "; the run's other files were written"
                             : staged.size() == 1 ? "; it was left as it was"
                                                  : "; it and the run's other files were left as they were";
    throw CommandError(exit_output_folder, failure.output + ": cannot write the file: " +
                                               platform::error_words(platform::last_error()) + kept);
}

std::string readable_output(const std::string& name)
{
    // An empty path means the file is not staged.
    const std::string staged = platform::staged_readable_path(name.c_str());
    return staged.empty() ? name : staged;
}
