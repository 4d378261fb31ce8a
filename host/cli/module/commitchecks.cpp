#include "host/cli/module/outputcommit.h"

// Each check here runs on every export run's staged files before the first rename (see
// OutputCommit::commit); a check that throws CommandError leaves the old outputs as they were.
std::vector<CommitCheck> default_commit_checks()
{
    return {};
}
