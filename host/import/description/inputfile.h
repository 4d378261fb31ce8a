#pragma once
// Opening a file the user named as input (a scene, an external buffer). Only a regular file is
// read: a FIFO would block the open and the read forever, a device may never end. The file is
// opened without blocking and looked at through its descriptor, so naming one cannot hang the
// program and nothing can be swapped in between the check and the read.
#include <cstddef>
#include <string>

class InputFile
{
public:
    // Opens `path`; on failure valid() is false and why() says what is wrong ("no such file",
    // "is not a regular file (a FIFO)", ...), without the path.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool valid() const { return fd_ >= 0; }
    const std::string& why() const { return why_; }
    int descriptor() const { return fd_; }
    unsigned long long size() const { return size_; }

    // Up to `count` bytes from the start (fewer for a shorter file or a read error).
    std::string leading_bytes(size_t count) const;
    // The file's size() bytes into `into`; false when fewer could be read (the file was cut
    // short while being read, or a read failed).
    bool read_whole(void* into) const;

private:
    int fd_ = -1;
    unsigned long long size_ = 0;
    std::string why_;
};

// How many of a file's first bytes decide whether it is what its name says.
inline constexpr size_t kLeadingBytes = 64;

// The first bytes of a file as a message shows them: at most 16, in double quotes, every byte
// that is not printable ASCII written \xNN, "..." where more follow.
std::string show_leading_bytes(const std::string& bytes);

// Refuses a .json, .fbx or .dae file whose first bytes cannot begin such a file (a JSON object
// after white space; the binary FBX header or ASCII FBX's comment or header record; an XML
// declaration or <COLLADA), so that a large file of anything else is not read whole before its
// refusal. `extension` is lower case with its dot. Returns "" when the bytes may begin such a
// file, else what is wrong (without the path).
std::string leading_bytes_fault(const std::string& extension, const std::string& bytes);
