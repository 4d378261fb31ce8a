#include "host/import/assimp/supervise.h"

#include "host/import/assimp/superviseresult.h"
#include "host/import/description/sceneerror.h"
#include "platform/workers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUORV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORV_UNDER_ASAN 1
#endif
#endif

namespace
{

volatile std::sig_atomic_t g_child = 0;
volatile std::sig_atomic_t g_forwarded = 0;

extern "C" void forward_to_child(int signal_number)
{
    g_forwarded = signal_number;
    if (g_child > 0)
        kill(static_cast<pid_t>(g_child), signal_number);
}

// The handlers that pass SIGINT and SIGTERM on while a child runs.
class Forwarding
{
public:
    explicit Forwarding(pid_t child)
    {
        g_forwarded = 0;
        g_child = child;
        struct sigaction action = {};
        action.sa_handler = forward_to_child;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &previous_int_);
        sigaction(SIGTERM, &action, &previous_term_);
    }
    ~Forwarding()
    {
        sigaction(SIGINT, &previous_int_, nullptr);
        sigaction(SIGTERM, &previous_term_, nullptr);
        g_child = 0;
    }
    Forwarding(const Forwarding&) = delete;
    Forwarding& operator=(const Forwarding&) = delete;

private:
    struct sigaction previous_int_, previous_term_;
};

[[noreturn]] void run_child(int result_fd, int diagnostics_fd, const std::function<std::string()>& read,
                            const SuperviseLimits& limits, const sigset_t& signal_mask)
{
    // Whatever the library prints is kept for the host to show or not; the host's standard
    // output carries its own report.
    dup2(diagnostics_fd, STDOUT_FILENO);
    dup2(diagnostics_fd, STDERR_FILENO);
    // The user's Ctrl-C reaches the child through the host, and ends it.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigprocmask(SIG_SETMASK, &signal_mask, nullptr);
    if (limits.max_memory_bytes > 0 && reader_memory_limit_supported())
    {
        const rlimit limit{limits.max_memory_bytes, limits.max_memory_bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    std::string message;
    supervised::Outcome outcome = supervised::outcome_bytes;
    try
    {
        message = read();
    }
    catch (const SceneError& e)
    {
        outcome = supervised::outcome_refused, message = e.what();
    }
    catch (const std::bad_alloc&)
    {
        outcome = supervised::outcome_no_memory, message.clear();
    }
    catch (const std::length_error&)
    {
        // A container asked for more than it can hold.
        outcome = supervised::outcome_no_memory, message.clear();
    }
    catch (const std::exception& e)
    {
        // Not a refusal the reader meant to make, but its words are still the best there are.
        outcome = supervised::outcome_failed, message = e.what();
    }
    _exit(supervised::send_result(result_fd, outcome, message) ? 0 : 1);
}

[[noreturn]] void fail(const std::string& reader, const std::string& file, const std::string& how)
{
    throw SceneError("the " + reader + " reader failed on " + file + ": " + how);
}

// A signal the user sent the host while the reader ran, and that was passed on: the host
// ends by it, as the user asked.
void end_by_forwarded(int number)
{
    if (number == 0)
        return;
    signal(number, SIG_DFL);
    raise(number);
}

// The child ended without sending a whole result: how it ended is the one error.
[[noreturn]] void judge_ending(const std::string& reader, const std::string& file, int status,
                               const supervised::Collected& got, const SuperviseLimits& limits,
                               int forwarded)
{
    if (got.timed_out)
        fail(reader, file, "took longer than " + std::to_string(limits.timeout_seconds) + " s");
    if (WIFSIGNALED(status))
    {
        const int number = WTERMSIG(status);
        if (number == forwarded)
            end_by_forwarded(number);
        fail(reader, file, std::string("it crashed (") + strsignal(number) + ")");
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 3)
        throw ReaderExitStatus(3);
    fail(reader, file, "it crashed (exit status " + std::to_string(code) + ")");
}

// A whole result: the bytes, or the one error the reader sent.
std::string judge_result(const std::string& reader, const std::string& file, supervised::Collected& got)
{
    switch (got.outcome)
    {
    case supervised::outcome_bytes:
        return std::move(got.bytes);
    case supervised::outcome_refused:
        throw SceneError(got.bytes);
    case supervised::outcome_no_memory:
        fail(reader, file, "ran out of memory");
    case supervised::outcome_failed:
        fail(reader, file, got.bytes);
    }
    fail(reader, file, "it sent something that is not a result");
}

// Children that sent a whole result and were left to end on their own: the host does not
// wait out the tearing down of a reader's large heap. Each is reaped at the next supervised
// read (long ended by then), or by the system when the host ends.
std::vector<pid_t> g_unreaped;

void reap_earlier_readers()
{
    for (const pid_t child : g_unreaped)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    g_unreaped.clear();
}

} // namespace

bool reader_memory_limit_supported()
{
#ifdef QUORV_UNDER_ASAN
    return false;
#else
    return true;
#endif
}

// A fork copies only the calling thread: with another one alive, a lock it held (the
// allocator's, stdio's) would stay locked in the child for ever. A thread just joined (the
// lent pool's, ended before a read) is gone from /proc a moment after its join returns, so
// the count is given up to 100 ms to settle.
void require_single_thread()
{
    struct stat info;
    for (int wait = 0; stat("/proc/self/task", &info) == 0 && info.st_nlink > 3; ++wait)
    {
        if (wait == 100)
            throw std::logic_error("run_supervised: called while other threads run; fork before any starts");
        usleep(1000);
    }
}

std::string run_supervised(const std::string& reader, const std::string& file,
                           const std::function<std::string()>& read, const SuperviseLimits& limits,
                           std::string* diagnostics, const std::function<void()>& meanwhile)
{
    // The threads of the pool lent for the run are the host's own: they end here and start
    // again when next needed.
    platform::end_lent_pool_threads();
    require_single_thread();
    reap_earlier_readers();
    int result_pipe[2], diagnostics_pipe[2];
    if (pipe2(result_pipe, O_CLOEXEC) != 0)
        fail(reader, file, std::string("no pipe to its process: ") + std::strerror(errno));
    // A large pipe carries a character's megabytes in a few trips instead of hundreds; where
    // the system refuses, the default size only costs time.
    (void)fcntl(result_pipe[1], F_SETPIPE_SZ, 1 << 20);
    if (pipe2(diagnostics_pipe, O_CLOEXEC) != 0)
    {
        close(result_pipe[0]), close(result_pipe[1]);
        fail(reader, file, std::string("no pipe to its process: ") + std::strerror(errno));
    }
    // Held back across the fork, so a signal that comes while the child is being made is
    // passed on to it once the handlers are in place, not lost.
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, &previous);
    // The child flushes its streams before it sends: what the host had buffered must not be
    // in them to be written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(result_pipe[0]), close(diagnostics_pipe[0]);
        run_child(result_pipe[1], diagnostics_pipe[1], read, limits, previous);
    }
    const int fork_error = errno;
    close(result_pipe[1]), close(diagnostics_pipe[1]);
    if (child < 0)
    {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        close(result_pipe[0]), close(diagnostics_pipe[0]);
        fail(reader, file, std::string("no process to run in: ") + std::strerror(fork_error));
    }
    supervised::Collected got;
    int status = 0, forwarded = 0;
    {
        Forwarding forwarding(child);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (meanwhile)
            meanwhile();
        got = supervised::collect(result_pipe[0], diagnostics_pipe[0], limits.timeout_seconds);
        if (got.timed_out)
            kill(child, SIGKILL);
        if (got.complete)
            g_unreaped.push_back(child);
        else
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
        forwarded = g_forwarded;
    }
    close(result_pipe[0]), close(diagnostics_pipe[0]);
    if (diagnostics)
        *diagnostics = got.diagnostics;
    if (!got.complete)
        judge_ending(reader, file, status, got, limits, forwarded);
    end_by_forwarded(forwarded);
    return judge_result(reader, file, got);
}
