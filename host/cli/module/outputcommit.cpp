#include "host/cli/module/outputcommit.h"

#include "host/cli/exitcodes.h"
#include "platform/lasterror.h"
#include "platform/outputfile.h"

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
    if (!platform::commit_staged(order))
        throw CommandError(exit_output_folder, staged.front().output + ": cannot write the files: " +
                                                   platform::error_words(platform::last_error()) +
                                                   "; they were left as they were");
}

std::string readable_output(const std::string& name)
{
    const std::string staged = platform::staged_readable_path(name.c_str());
    return staged.empty() ? name : staged;
}
