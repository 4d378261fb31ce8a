#include "host/import/description/inputfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* kind_of(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISDIR(mode))
        return "a folder";
    return "not a file";
}

bool starts_with(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Past a byte order mark and white space.
size_t first_significant(const std::string& bytes)
{
    size_t at = starts_with(bytes, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r'))
        ++at;
    return at;
}

} // namespace

InputFile::InputFile(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0)
    {
        why_ =
            errno == ENOENT ? "no such file" : "cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return;
    }
    struct stat status = {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
    {
        why_ = std::string("is not a regular file (") + kind_of(status.st_mode) + ")";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // A regular file never blocks; reads are plain from here on.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = static_cast<unsigned long long>(status.st_size);
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

namespace
{

// Reads up to `count` bytes from the start; how many were read.
size_t read_from_start(int fd, char* into, size_t count)
{
    size_t done = 0;
    while (fd >= 0 && done < count)
    {
        const ssize_t got = ::pread(fd, into + done, count - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += size_t(got);
    }
    return done;
}

} // namespace

std::string InputFile::leading_bytes(size_t count) const
{
    std::string bytes(count, '\0');
    bytes.resize(read_from_start(fd_, bytes.data(), count));
    return bytes;
}

bool InputFile::read_whole(void* into) const
{
    return read_from_start(fd_, static_cast<char*>(into), size_t(size_)) == size_t(size_);
}

std::string show_leading_bytes(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    constexpr size_t kShown = 16;
    std::string text = "\"";
    for (size_t i = 0; i < bytes.size() && i < kShown; ++i)
    {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            text += char(c);
        else
        {
            text += "\\x";
            text += digits[c >> 4];
            text += digits[c & 15];
        }
    }
    return text + (bytes.size() > kShown ? "...\"" : "\"");
}

std::string leading_bytes_fault(const std::string& extension, const std::string& bytes)
{
    const size_t at = first_significant(bytes);
    // Only white space so far: nothing is decided yet (the reader says what it finds).
    if (at == bytes.size())
        return "";
    const std::string shown = show_leading_bytes(bytes);
    if (extension == ".json")
        return bytes[at] == '{'
                   ? ""
                   : "not valid JSON: a JSON scene is an object, and this file begins with " + shown;
    if (extension == ".fbx")
    {
        // Binary FBX: "Kaydara FBX Binary", two spaces and a NUL. ASCII FBX: its comment line
        // ("; FBX 7.4.0 project file") or, without one, its first record.
        if (starts_with(bytes, 0, "Kaydara FBX Binary  ") && bytes.size() > 20 && bytes[20] == '\0')
            return "";
        if (bytes[at] == ';' || starts_with(bytes, at, "FBXHeaderExtension"))
            return "";
        return "cannot be read as FBX: it begins with " + shown +
               " (an FBX file begins with the binary FBX header or an ASCII FBX header)";
    }
    if (extension == ".dae")
        return starts_with(bytes, at, "<?xml") || starts_with(bytes, at, "<COLLADA")
                   ? ""
                   : "cannot be read as COLLADA: it begins with " + shown +
                         " (a COLLADA file begins with an XML declaration or <COLLADA)";
    return "";
}
