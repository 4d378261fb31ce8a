#pragma once
// The one commit step of a run: every file the run writes (meshes, animations, reports, the
// dependency file) is first written whole under a temporary name that nothing planted in the
// folder can redirect (platform/outputfile.h), then the checks of the written files run, and
// only then are the files renamed over their outputs, in a fixed order, with the signals that
// end a process held until the last rename. A failure before the first rename (a refused
// export, a full disk, a check) leaves every old output as it was and no temporary file.
#include "host/cli/module/interruptcleanup.h"

#include <csignal>
#include <functional>
#include <string>
#include <vector>

// One file written by the run and not yet under its name.
struct StagedOutput
{
    std::string output;   // the name it will have
    std::string readable; // a path it can be opened by for reading meanwhile
};

// A check of the staged files before the first rename: it reads them through `readable`, and
// throws CommandError to refuse the run (nothing is renamed then).
using CommitCheck = std::function<void(const std::vector<StagedOutput>&)>;

// The checks every export run makes before its first rename (module/commitchecks.cpp): the
// place for a check of the written files' structure.
std::vector<CommitCheck> default_commit_checks();

class OutputCommit
{
public:
    OutputCommit();  // from now on the run's writes are staged
    ~OutputCommit(); // discards what was not committed
    OutputCommit(const OutputCommit&) = delete;
    OutputCommit& operator=(const OutputCommit&) = delete;

    void add_check(CommitCheck check);
    // Runs the checks, then renames every staged file: those named in `order` first, in that
    // order, then the others as they were written. Throws CommandError (exit 5 when a rename
    // fails, the check's own status when a check refuses). Once the files are renamed, SIGINT,
    // SIGTERM and SIGHUP stay held until release_signals(), so that the run can record what
    // it wrote (a batch reads it) before a signal that came meanwhile ends it.
    void commit(const std::vector<std::string>& order);
    void release_signals();

private:
    InterruptCleanup cleanup_; // a signal before the commit removes the named temporary files
    std::vector<CommitCheck> checks_;
    bool committed_ = false;
    bool held_ = false;
    sigset_t before_commit_;
};

// The path a file the run wrote can be read by: the staged file's while it is staged, else
// the name itself.
std::string readable_output(const std::string& name);
