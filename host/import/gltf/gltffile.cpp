#include "host/import/gltf/gltffile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gltf
{
namespace
{

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

FileBytes read_whole_file(const Source& source, const std::string& path, const std::string& what,
                          size_t padding)
{
    const std::string lead = what.empty() ? std::string() : what + ": ";
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        source.fail(lead + (errno == ENOENT
                                ? "no such file"
                                : "cannot be opened (" + std::string(std::strerror(errno)) + ")"));
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        source.fail(lead + "is not a regular file");
    const uint64_t size = uint64_t(status.st_size);
    if (size > source.max_bytes)
        source.fail(lead + std::to_string(size) + " bytes is more than the input limit of " +
                    std::to_string(source.max_bytes) + " bytes");

    FileBytes bytes;
    bytes.size = size_t(size);
    bytes.data.reset(new unsigned char[bytes.size + padding]);
    size_t done = 0;
    while (done < bytes.size)
    {
        const ssize_t got = ::pread(file.get(), bytes.data.get() + done, bytes.size - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            source.fail(lead + "could not be read whole (it may have been cut short while being read)");
        done += size_t(got);
    }
    std::memset(bytes.data.get() + bytes.size, 0, padding);
    return bytes;
}

} // namespace gltf
