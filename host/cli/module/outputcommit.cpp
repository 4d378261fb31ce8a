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
    platform::end_staging();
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
    committed_ = true;
    if (staged.empty())
        return;
    // Held from here to the end of the run, once the renames succeed: what is left (the lines
    // that say what was written) is quick, and a run that wrote its files ends as one that did,
    // so a batch stopped meanwhile counts them as written.
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    platform::CommitFailure failure;
    if (platform::commit_staged(order, &failure))
        return;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    const std::string kept = failure.renamed > 0 ? "; the run's other files were written"
                             : staged.size() == 1 ? "; it was left as it was"
                                                  : "; it and the run's other files were left as they were";
    throw CommandError(exit_output_folder, failure.output + ": cannot write the file: " +
                                               platform::error_words(platform::last_error()) + kept);
}

std::string readable_output(const std::string& name)
{
    const std::string staged = platform::staged_readable_path(name.c_str());
    return staged.empty() ? name : staged;
}
