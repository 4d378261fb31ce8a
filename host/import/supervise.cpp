#include "host/import/supervise.h"

#include "host/import/sceneerror.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORV_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORV_UNDER_ASAN 1
#endif
#endif

namespace
{

// What the child says first: how its read ended.
enum Outcome : char
{
    outcome_bytes = 'R',     // the result follows
    outcome_refused = 'E',   // a SceneError's text follows
    outcome_no_memory = 'M', // an allocation failed
    outcome_failed = 'F'     // another exception's text follows
};

constexpr size_t diagnostics_room = 64 * 1024;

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

bool write_all(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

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
    char outcome = outcome_bytes;
    try
    {
        message = read();
    }
    catch (const SceneError& e)
    {
        outcome = outcome_refused, message = e.what();
    }
    catch (const std::bad_alloc&)
    {
        outcome = outcome_no_memory, message.clear();
    }
    catch (const std::length_error&)
    {
        outcome = outcome_no_memory, message.clear(); // a container asked for more than it can hold
    }
    catch (const std::exception& e)
    {
        // Not a refusal the reader meant to make, but its words are still the best there are.
        outcome = outcome_failed, message = e.what();
    }
    const bool sent =
        write_all(result_fd, &outcome, 1) && write_all(result_fd, message.data(), message.size());
    _exit(sent ? 0 : 1);
}

// What came back from the child, read until both pipes close or the time is up.
struct Collected
{
    std::string result;
    std::string diagnostics;
    bool timed_out = false;
};

// Reads what is there straight into `into`, keeping at most `room` bytes of it.
bool drain(int fd, std::string& into, size_t room)
{
    constexpr size_t chunk = 1 << 20;
    const size_t had = into.size();
    into.resize(had + chunk);
    const ssize_t n = read(fd, into.data() + had, chunk);
    into.resize(had + (n > 0 ? std::min(static_cast<size_t>(n), room > had ? room - had : 0) : 0));
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    return n > 0;
}

Collected collect(int result_fd, int diagnostics_fd, unsigned timeout_seconds)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(timeout_seconds);
    Collected got;
    pollfd fds[2] = {{result_fd, POLLIN, 0}, {diagnostics_fd, POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0)
    {
        int wait_ms = -1;
        if (timeout_seconds > 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0)
            {
                got.timed_out = true;
                break;
            }
            wait_ms = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
        }
        if (poll(fds, 2, wait_ms) < 0 && errno != EINTR)
            break;
        if (fds[0].fd >= 0 && fds[0].revents && !drain(result_fd, got.result, SIZE_MAX))
            fds[0].fd = -1;
        if (fds[1].fd >= 0 && fds[1].revents && !drain(diagnostics_fd, got.diagnostics, diagnostics_room))
            fds[1].fd = -1;
    }
    return got;
}

[[noreturn]] void fail(const std::string& reader, const std::string& file, const std::string& how)
{
    throw SceneError("the " + reader + " reader failed on " + file + ": " + how);
}

// Turns how the child ended and what it sent into the result, or the one error.
std::string judge(const std::string& reader, const std::string& file, int status, Collected& got,
                  const SuperviseLimits& limits)
{
    if (got.timed_out)
        fail(reader, file, "took longer than " + std::to_string(limits.timeout_seconds) + " s");
    if (WIFSIGNALED(status))
    {
        const int number = WTERMSIG(status);
        // A signal the user sent us and we passed on: end as the user asked.
        if (number == g_forwarded)
        {
            signal(number, SIG_DFL);
            raise(number);
        }
        fail(reader, file, std::string("it crashed (") + strsignal(number) + ")");
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 3)
        throw ReaderExitStatus(3);
    if (code != 0 || got.result.empty())
        fail(reader, file, "it crashed (exit status " + std::to_string(code) + ")");
    const char outcome = got.result[0];
    got.result.erase(0, 1); // in place: the result may be megabytes
    switch (outcome)
    {
    case outcome_bytes:
        return std::move(got.result);
    case outcome_refused:
        throw SceneError(got.result);
    case outcome_no_memory:
        fail(reader, file, "ran out of memory");
    case outcome_failed:
        fail(reader, file, got.result);
    default:
        fail(reader, file, "it sent something that is not a result");
    }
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
// allocator's, stdio's) would stay locked in the child for ever.
void require_single_thread()
{
    struct stat info;
    if (stat("/proc/self/task", &info) == 0 && info.st_nlink > 3)
        throw std::logic_error("run_supervised: called while other threads run; fork before any starts");
}

std::string run_supervised(const std::string& reader, const std::string& file,
                           const std::function<std::string()>& read, const SuperviseLimits& limits,
                           std::string* diagnostics)
{
    require_single_thread();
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
    Forwarding forwarding(child);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    Collected got = collect(result_pipe[0], diagnostics_pipe[0], limits.timeout_seconds);
    close(result_pipe[0]), close(diagnostics_pipe[0]);
    if (got.timed_out)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (diagnostics)
        *diagnostics = got.diagnostics;
    return judge(reader, file, status, got, limits);
}
