#include "platform/outputfile.h"

#include "platform/lasterror.h"
#include "platform/paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <unistd.h>

namespace platform
{

namespace
{

// The named temporary file of the write under way, for remove_unfinished_output. A fixed
// buffer and a flag: a signal handler may read them, never a std::string.
constexpr size_t pending_room = 4352; // a full path (4096) and the temporary name
char g_pending_name[pending_room];
volatile std::sig_atomic_t g_pending = 0;

std::atomic<unsigned> g_save_failure{error_success};

OutputStageHook g_hook = nullptr;
void* g_hook_context = nullptr;
bool g_unnamed_allowed = true;

int at_stage(OutputStage stage, const char* temporary_name)
{
    return g_hook ? g_hook(stage, temporary_name, g_hook_context) : 0;
}

// Holds back the signals that end a process politely, for a few system calls.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The output's folder and its name in that folder.
struct Place
{
    std::string folder;
    std::string name;
};

Place place_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// ".quorv-" and eight random letters or digits and ".tmp": 19 bytes, whatever the output's
// name, so a legal output name never makes an illegal temporary one.
std::string random_name()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[8];
    if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise))
    {
        // Only unpredictability is lost: O_EXCL still refuses whatever is there.
        auto seed =
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
            (static_cast<unsigned long long>(getpid()) << 32);
        for (unsigned char& byte : noise)
        {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name = ".quorv-";
    for (unsigned char byte : noise)
        name += alphabet[byte % (sizeof alphabet - 1)];
    return name + ".tmp";
}

void remember_pending(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    if (path.size() >= pending_room)
        return;
    std::memcpy(g_pending_name, path.c_str(), path.size() + 1);
    g_pending = 1;
}

void forget_pending()
{
    g_pending = 0;
}

// A file being written: its descriptor, the folder's, and its name while it has one.
class Temporary
{
public:
    explicit Temporary(const Place& place) : place_(place) {}
    ~Temporary() { discard(); }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int create();
    int fill(const void* bytes, std::uint64_t size);
    int publish();

private:
    int create_unnamed();
    int create_named();
    int link_unnamed();
    void discard();

    Place place_;
    int folder_ = -1;
    int fd_ = -1;
    std::string name_; // empty while the file has no name
};

int Temporary::create()
{
    do
        folder_ = ::open(place_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (folder_ < 0 && errno == EINTR);
    if (folder_ < 0)
        return errno;
    if (g_unnamed_allowed)
    {
        const int error = create_unnamed();
        // These say the file system (or the kernel) has no O_TMPFILE; anything else is a
        // reason the named file would fail too.
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOENT)
            return error;
    }
    return create_named();
}

int Temporary::create_unnamed()
{
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    return fd_ < 0 ? errno : 0;
}

int Temporary::create_named()
{
    for (int attempt = 0; attempt < 32; ++attempt)
    {
        const std::string name = random_name();
        if (int injected = at_stage(OutputStage::create, name.c_str()))
            return injected;
        SignalsHeld held;
        fd_ = ::openat(folder_, name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0)
        {
            name_ = name;
            remember_pending(place_.folder, name_);
            return 0;
        }
        if (errno != EEXIST && errno != EINTR)
            return errno;
    }
    return EEXIST;
}

// Writes with every result checked: a short write is continued, a write that makes no
// progress is a full disk.
int write_all(int fd, const unsigned char* bytes, std::uint64_t size)
{
    std::uint64_t done = 0;
    while (done < size)
    {
        const size_t part = static_cast<size_t>(std::min<std::uint64_t>(size - done, 1u << 30));
        const ssize_t written = ::pwrite(fd, bytes + done, part, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        done += static_cast<std::uint64_t>(written);
    }
    return 0;
}

int Temporary::fill(const void* bytes, std::uint64_t size)
{
    const char* name = name_.empty() ? nullptr : name_.c_str();
    int error = at_stage(OutputStage::reserve, name);
    if (!error && size > 0)
        do
            error = ::posix_fallocate(fd_, 0, static_cast<off_t>(size));
        while (error == EINTR);
    // A file system that cannot reserve leaves the checked writes to find a full disk.
    if (error && error != EOPNOTSUPP && error != EINVAL)
        return error;
    if ((error = at_stage(OutputStage::write, name)) != 0 ||
        (error = write_all(fd_, static_cast<const unsigned char*>(bytes), size)) != 0)
        return error;
    if ((error = at_stage(OutputStage::sync, name)) != 0)
        return error;
    return ::fsync(fd_) == 0 ? 0 : errno;
}

// Gives a file without a name a random one: linkat never replaces a file, so nothing
// planted is overwritten, and the rename that follows is the one step that replaces.
int Temporary::link_unnamed()
{
    for (int attempt = 0; attempt < 32; ++attempt)
    {
        const std::string name = random_name();
        if (int injected = at_stage(OutputStage::link, name.c_str()))
            return injected;
        int result = ::linkat(fd_, "", folder_, name.c_str(), AT_EMPTY_PATH);
        if (result != 0 && (errno == EPERM || errno == ENOENT || errno == EINVAL))
        {
            // AT_EMPTY_PATH needs a capability; the descriptor's /proc link does not.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            result = ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (result == 0)
        {
            name_ = name;
            remember_pending(place_.folder, name_);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int Temporary::publish()
{
    {
        SignalsHeld held;
        int error = name_.empty() ? link_unnamed() : 0;
        if (!error)
            error = at_stage(OutputStage::rename, name_.c_str());
        if (!error && ::renameat(folder_, name_.c_str(), folder_, place_.name.c_str()) != 0)
            error = errno;
        if (error)
            return error; // discard() removes the name, still with the signals held
        name_.clear();
        forget_pending();
    }
    // The output is complete under its name; the folder's fsync only makes that name
    // durable, and a file system that cannot fsync a folder has nothing to say about it.
    (void)::fsync(folder_);
    return 0;
}

void Temporary::discard()
{
    if (!name_.empty())
    {
        SignalsHeld held;
        ::unlinkat(folder_, name_.c_str(), 0);
        name_.clear();
        forget_pending();
    }
    if (fd_ >= 0)
        ::close(fd_);
    if (folder_ >= 0)
        ::close(folder_);
    fd_ = folder_ = -1;
}

} // namespace

bool write_file_replacing(const char* name, const void* bytes, std::uint64_t size)
{
    if (!name || !*name || (!bytes && size > 0))
    {
        set_last_error(!name || !*name ? error_file_not_found : error_invalid_parameter);
        return false;
    }
    const Place place = place_of(native_path(name));
    if (place.name.empty())
    {
        set_last_error_from_errno(EISDIR);
        return false;
    }
    Temporary file(place);
    int error = file.create();
    if (!error)
        error = file.fill(bytes, size);
    if (!error)
        error = file.publish();
    if (error)
    {
        set_last_error_from_errno(error);
        return false;
    }
    set_last_error(error_success);
    return true;
}

void remove_unfinished_output()
{
    if (g_pending)
        ::unlink(g_pending_name);
}

void report_save_failure(unsigned code)
{
    g_save_failure = code;
}

unsigned save_failure()
{
    return g_save_failure;
}

void set_output_test_hook(OutputStageHook hook, void* context, bool unnamed_allowed)
{
    g_hook = hook;
    g_hook_context = context;
    g_unnamed_allowed = unnamed_allowed;
}

} // namespace platform
