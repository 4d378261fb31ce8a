#pragma once
// Writing a file that replaces another all or nothing, safe against what others may have
// planted in the output's folder.
//
// The new contents go to a temporary file in the output's folder, so the final rename stays
// on one file system. Where the file system offers it, that file has no name at all
// (O_TMPFILE) until it is complete; elsewhere it has a short random name
// (".quorv-XXXXXXXX.tmp", so any legal output name still fits beside it) created with
// O_CREAT|O_EXCL|O_NOFOLLOW, which refuses any link or file already there instead of
// following it. The space is reserved before a byte is written (a full disk is an error,
// not a SIGBUS in a mapped page), the bytes are written and fsynced through the one
// descriptor (never reopened by name), the file is renamed over the output, and the folder
// is fsynced.
//
// SIGINT, SIGTERM and SIGHUP are held back while a named temporary file is being created,
// linked or renamed, so a handler always finds the name of the file to remove (see
// remove_unfinished_output), and a signal during the rename arrives once the output is
// whole. After SIGKILL, only a named temporary file can be left (one, or the staged ones),
// and none where the temporary files had no name.
#include "platform/api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

// Makes `bytes` the contents of `name`, replacing a file of that name. On failure returns
// false, sets last_error(), leaves the old file as it was and no temporary file behind.
PLATFORM_API bool write_file_replacing(const char* name, const void* bytes, std::uint64_t size);

// Staging: while it is on, write_file_replacing writes each file whole and keeps it (without a
// name where it can, else under its temporary one) instead of renaming it over the output, so
// a run can check every file it wrote and then replace all of them, or none.
PLATFORM_API void begin_staging(); // discards what an earlier staging left
PLATFORM_API void end_staging();   // discards what is still staged; later writes replace at once
PLATFORM_API bool is_staged(const char* name);
// A path the staged file of `name` can be opened by for reading; empty when none is staged.
PLATFORM_API std::string staged_readable_path(const char* name);
PLATFORM_API std::vector<std::string> staged_outputs(); // the names, in the order written
PLATFORM_API void discard_staged(const char* name);     // null: every staged file
// Renames every staged file over its output: first those named in `order`, in that order,
// then the others in the order written. SIGINT, SIGTERM and SIGHUP are held from the first
// name given to a file without one until the last rename. Every file gets its name before
// the first rename, so a failure before it leaves every old output as it was. Nothing is
// staged after it. On failure returns false, sets last_error() and, when given, the output
// that failed and how many were renamed before it.
struct CommitFailure
{
    std::string output;
    size_t renamed = 0;
};
PLATFORM_API bool commit_staged(const std::vector<std::string>& order, CommitFailure* failure = nullptr);

// Removes the named temporary files of the writes under way and of the staged ones.
// Async-signal-safe: it is for a signal handler that then ends the process.
PLATFORM_API void remove_unfinished_output();

// Why the exporter's last save failed (a last_error() code), for the host to tell the user;
// error_success when it did not fail. Process-wide, unlike last_error(): the host reads it
// after the export, whatever ran since.
PLATFORM_API void report_save_failure(unsigned code);
PLATFORM_API unsigned save_failure();

// Points in a write that tests reach into. The hook runs before the stage's system call,
// with the temporary file's name where it has one (null otherwise); returning an errno
// value makes the stage fail with it, as the system call would have.
enum class OutputStage
{
    create,  // before the temporary file is created (name: the random name to be tried)
    reserve, // before its space is reserved
    write,   // before its bytes are written
    sync,    // before it is fsynced
    link,    // before a file without a name is linked under the random name (signals held)
    rename,  // before the rename over the output (signals held)
};
using OutputStageHook = int (*)(OutputStage stage, const char* temporary_name, void* context);

// Installs the hook (null: none). `unnamed_allowed` false makes every write take the named
// path, as on a file system without O_TMPFILE.
PLATFORM_API void set_output_test_hook(OutputStageHook hook, void* context, bool unnamed_allowed);

} // namespace platform
