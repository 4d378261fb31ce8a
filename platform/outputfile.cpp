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
#include <memory>
#include <string>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

// The named temporary files of the writes under way and of the staged ones, for
// remove_unfinished_output: a list a signal handler may walk (never a std::string). A node
// is added or taken out with the signals held, so the handler never sees one half linked.
struct PendingName
{
    char* path;
    PendingName* next;
};
PendingName* volatile g_pending = nullptr;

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

// Called with the signals held.
PendingName* remember_pending(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    char* copy = new char[path.size() + 1];
    std::memcpy(copy, path.c_str(), path.size() + 1);
    PendingName* node = new PendingName{copy, g_pending};
    g_pending = node;
    return node;
}

// Called with the signals held.
void forget_pending(PendingName* node)
{
    if (!node)
        return;
    for (PendingName* volatile* link = &g_pending; *link; link = &(*link)->next)
        if (*link == node)
        {
            *link = node->next;
            break;
        }
    delete[] node->path;
    delete node;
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
    int name_it(); // with the signals held: a file without a name gets its random one
    int replace(); // with the signals held: the rename over the output
    void discard();
    std::string readable_path() const;
    const std::string& output() const { return output_; }
    void set_output(const std::string& output) { output_ = output; }

private:
    int create_unnamed();
    int create_named();
    int link_unnamed();

    Place place_;
    std::string output_; // the path the caller named
    int folder_ = -1;
    int fd_ = -1;
    std::string name_;               // empty while the file has no name
    PendingName* pending_ = nullptr; // name_ in the list of pending names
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
            pending_ = remember_pending(place_.folder, name_);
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
            pending_ = remember_pending(place_.folder, name_);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int Temporary::name_it()
{
    return name_.empty() ? link_unnamed() : 0;
}

int Temporary::replace()
{
    int error = at_stage(OutputStage::rename, name_.c_str());
    if (!error && ::renameat(folder_, name_.c_str(), folder_, place_.name.c_str()) != 0)
        error = errno;
    if (error)
        return error; // discard() removes the name, still with the signals held
    name_.clear();
    forget_pending(pending_);
    pending_ = nullptr;
    // The output is complete under its name; the folder's fsync only makes that name
    // durable, and a file system that cannot fsync a folder has nothing to say about it.
    (void)::fsync(folder_);
    return 0;
}

int Temporary::publish()
{
    SignalsHeld held;
    const int error = name_it();
    return error ? error : replace();
}

std::string Temporary::readable_path() const
{
    return name_.empty() ? "/proc/self/fd/" + std::to_string(fd_) : place_.folder + "/" + name_;
}

void Temporary::discard()
{
    if (!name_.empty())
    {
        SignalsHeld held;
        ::unlinkat(folder_, name_.c_str(), 0);
        name_.clear();
        forget_pending(pending_);
        pending_ = nullptr;
    }
    if (fd_ >= 0)
        ::close(fd_);
    if (folder_ >= 0)
        ::close(folder_);
    fd_ = folder_ = -1;
}

// The files written while staging, complete and not yet under their names.
bool g_staging = false;
std::vector<std::unique_ptr<Temporary>> g_staged;

std::vector<std::unique_ptr<Temporary>>::iterator staged_entry(const std::string& output)
{
    return std::find_if(g_staged.begin(), g_staged.end(),
                        [&](const std::unique_ptr<Temporary>& t) { return t->output() == output; });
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
    auto file = std::make_unique<Temporary>(place);
    file->set_output(name);
    int error = file->create();
    if (!error)
        error = file->fill(bytes, size);
    if (!error && g_staging)
    {
        // A second write of one output takes the first one's place.
        discard_staged(name);
        g_staged.push_back(std::move(file));
    }
    else if (!error)
        error = file->publish();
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
    for (PendingName* node = g_pending; node; node = node->next)
        ::unlink(node->path);
}

void begin_staging()
{
    end_staging();
    g_staging = true;
}

void end_staging()
{
    g_staging = false;
    discard_staged(nullptr);
}

bool is_staged(const char* name)
{
    return name && staged_entry(name) != g_staged.end();
}

std::string staged_readable_path(const char* name)
{
    const auto entry = name ? staged_entry(name) : g_staged.end();
    return entry == g_staged.end() ? std::string() : (*entry)->readable_path();
}

std::vector<std::string> staged_outputs()
{
    std::vector<std::string> outputs;
    for (const auto& t : g_staged)
        outputs.push_back(t->output());
    return outputs;
}

void discard_staged(const char* name)
{
    if (!name)
        g_staged.clear();
    else if (const auto entry = staged_entry(name); entry != g_staged.end())
        g_staged.erase(entry);
}

bool commit_staged(const std::vector<std::string>& order, CommitFailure* failure)
{
    std::vector<std::unique_ptr<Temporary>> files;
    for (const std::string& output : order)
        if (const auto entry = staged_entry(output); entry != g_staged.end())
        {
            files.push_back(std::move(*entry));
            g_staged.erase(entry);
        }
    for (auto& t : g_staged)
        files.push_back(std::move(t));
    g_staged.clear();

    SignalsHeld held;
    // Every file gets its name first: a failure here leaves every old output as it was.
    int error = 0;
    size_t failed = 0, renamed = 0;
    for (; failed < files.size(); ++failed)
        if ((error = files[failed]->name_it()) != 0)
            break;
    for (failed = error ? failed : 0; !error && failed < files.size(); ++failed, ++renamed)
        if ((error = files[failed]->replace()) != 0)
            break;
    if (error && failure)
        *failure = {files[failed]->output(), renamed};
    files.clear(); // what was not renamed goes, the signals still held
    if (error)
    {
        set_last_error_from_errno(error);
        return false;
    }
    set_last_error(error_success);
    return true;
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
