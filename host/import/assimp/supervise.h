#pragma once
// Running a reader we do not trust with the process (Assimp, for FBX and COLLADA) in a child
// process of its own. A damaged file can make such a library abort on an assertion, grow
// without bound or never return; in a child that is one error line and exit 2, and the host,
// its module and the user's old output are untouched.
//
// The child is forked from the host as it is at the call, so the call must come before the
// exporter module is loaded and before any thread exists (a fork copies only the calling
// thread; a lock another thread held stays locked forever in the child). The child runs the
// reader, sends its result bytes back over a pipe and leaves with _exit: no destructor, atexit
// handler or stdio buffer of the host's runs twice. The host goes on as soon as the whole
// result has arrived (superviseresult.h), without waiting for the child's address space to
// be torn down; how the child then ends no longer matters, and it is reaped at the next
// supervised read or by the system when the host ends.
//
// Limits: the child's address space (RLIMIT_AS; off in sanitizer builds, whose shadow memory
// such a limit kills at start) and the wall-clock time it may take. SIGINT and SIGTERM sent to
// the host while the child runs are passed on to it, and the host then ends by the same signal.
#include "host/import/description/superviselimits.h"

#include <functional>
#include <stdexcept>
#include <string>

// True where the memory limit can be applied (not under AddressSanitizer).
bool reader_memory_limit_supported();

// The reader's child ended with exit status 3, which belongs to the system itself (a
// confirmed abort or the heap notice): the host ends with 3 too, having said nothing more.
class ReaderExitStatus : public std::runtime_error
{
public:
    explicit ReaderExitStatus(int status)
        : std::runtime_error("the reader ended the process"), status_(status)
    {
    }
    int status() const { return status_; }

private:
    int status_;
};

// Runs `read` in a child and returns the bytes it returned. A SceneError the reader throws
// comes back as the same SceneError. A crash, the memory limit or the time limit becomes
// SceneError("the FBX reader failed on FILE: it crashed" / "ran out of memory" / "took
// longer than N s"), `reader` being "FBX" and `file` FILE. Exit status 3 becomes
// ReaderExitStatus. What the child wrote on standard error is kept in `diagnostics`
// (when given; at most 64 KiB) instead of reaching the user's terminal.
//
// `meanwhile` is work of the caller's to do while the reader runs, once its child is made and
// before its result is awaited (the plug-in module's loading); it must not throw.
std::string run_supervised(const std::string& reader, const std::string& file,
                           const std::function<std::string()>& read, const SuperviseLimits& limits,
                           std::string* diagnostics = nullptr, const std::function<void()>& meanwhile = {});
