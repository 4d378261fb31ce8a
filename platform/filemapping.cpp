#include "platform/filemapping.h"

#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Records errno, closes the descriptor (keeping the recorded error) and returns the invalid handle.
FileHandle fail_and_close(int fd)
{
    set_last_error_from_errno(errno);
    if (fd >= 0)
        ::close(fd);
    return invalid_file_handle;
}

// flock, not fcntl record locks: a record lock is dropped when the process closes any
// descriptor of the file, a flock lock only when its own open file goes.
bool lock_exclusive(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void advise_file(int fd, AccessHint hint)
{
    // Only a hint: its failure changes nothing.
    (void)::posix_fadvise(fd, 0, 0,
                          hint == AccessHint::sequential ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);
}

int open_native(const char* name, int flags)
{
    if (!name || !*name)
    {
        errno = ENOENT;
        return -1;
    }
    int fd;
    do
        fd = ::open(native_path(name).c_str(), flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool is_regular(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode))
    {
        errno = EACCES; // a folder or a device is not a file that can be mapped
        return false;
    }
    return true;
}

} // namespace

FileHandle open_existing_file(const char* name, FileAccess access, AccessHint hint)
{
    int fd = open_native(name, access == FileAccess::read ? O_RDONLY : O_RDWR);
    if (fd < 0 || !is_regular(fd) || !lock_exclusive(fd))
        return fail_and_close(fd);
    advise_file(fd, hint);
    set_last_error(error_success);
    return fd;
}

FileHandle create_file_always(const char* name, AccessHint hint)
{
    int fd = open_native(name, O_RDWR | O_CREAT);
    if (fd < 0 || !is_regular(fd) || !lock_exclusive(fd) || ::ftruncate(fd, 0) != 0)
        return fail_and_close(fd);
    advise_file(fd, hint);
    set_last_error(error_success);
    return fd;
}

bool set_file_size(FileHandle file, std::int64_t size)
{
    if (file < 0 || size < 0)
    {
        set_last_error(error_invalid_parameter);
        return false;
    }
    int result;
    do
        result = ::ftruncate(file, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    if (result != 0)
    {
        set_last_error_from_errno(errno);
        return false;
    }
    return true;
}

std::int64_t file_size(FileHandle file)
{
    struct stat info;
    if (file < 0 || ::fstat(file, &info) != 0)
    {
        set_last_error(file < 0 ? error_invalid_parameter : set_last_error_from_errno(errno));
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

void close_file(FileHandle file)
{
    if (file >= 0)
        ::close(file); // the lock goes with the last descriptor of this open file
}

MappedView map_view(FileHandle file, FileAccess access, AccessHint hint)
{
    MappedView view;
    std::int64_t size = file_size(file);
    if (size < 0)
        return view;
    if (size == 0 || static_cast<std::uint64_t>(size) > SIZE_MAX)
    {
        set_last_error(error_file_invalid);
        return view;
    }
    int protection = access == FileAccess::read ? PROT_READ : PROT_READ | PROT_WRITE;
    void* data = ::mmap(nullptr, static_cast<size_t>(size), protection, MAP_SHARED, file, 0);
    if (data == MAP_FAILED)
    {
        set_last_error_from_errno(errno);
        return view;
    }
    (void)::madvise(data, static_cast<size_t>(size),
                    hint == AccessHint::sequential ? MADV_SEQUENTIAL : MADV_RANDOM);
    view.data = data;
    view.size = static_cast<std::uint64_t>(size);
    return view;
}

void unmap_view(MappedView& view)
{
    if (view.data)
        ::munmap(view.data, static_cast<size_t>(view.size));
    view = MappedView{};
}

} // namespace platform
