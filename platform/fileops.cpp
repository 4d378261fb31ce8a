/*
 * Replaces, removes, flushes and looks up files by name, passing each name through native_path
 * before the system call. Failures of the first three kinds turn errno into the thread's last
 * error, while file_exists just answers false. To publish new contents durably, call flush_file
 * before replace_file.
 */
#include "platform/fileops.h"

#include "platform/lasterror.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

bool fail()
{
    set_last_error_from_errno(errno);
    return false;
}

// Sets errno so that fail() reports a null or empty name as error_file_not_found.
bool valid(const char* name)
{
    if (name && *name)
        return true;
    errno = ENOENT;
    return false;
}

} // namespace

bool replace_file(const char* from, const char* to)
{
    if (!valid(from) || !valid(to))
        return fail();
    if (std::rename(native_path(from).c_str(), native_path(to).c_str()) != 0)
        return fail();
    return true;
}

bool remove_file(const char* name)
{
    if (!valid(name))
        return fail();
    if (::unlink(native_path(name).c_str()) != 0)
        return fail();
    return true;
}

bool flush_file(const char* name)
{
    if (!valid(name))
        return fail();
    int fd;
    do
        fd = ::open(native_path(name).c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail();
    const bool synced = ::fsync(fd) == 0;
    // Recorded before close, which may overwrite errno.
    if (!synced)
        set_last_error_from_errno(errno);
    ::close(fd);
    return synced;
}

bool file_exists(const char* name)
{
    if (!name || !*name)
        return false;
    struct stat info;
    // stat follows symbolic links, so a link whose target is missing counts as absent.
    return ::stat(native_path(name).c_str(), &info) == 0;
}

} // namespace platform
