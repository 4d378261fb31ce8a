#pragma once
// A whole file as one block of memory, through the system's file mapping. The file is held
// without sharing: while a MappedFile has it open, no other opener (in any process) can.
// The whole file is mapped, from offset 0 to its end; a file of 0 bytes cannot be mapped.
// Every open closes what was open first; every failure returns null and leaves the object
// closed, with no message.
#include "basic/str.h"
#include "platform/filemapping.h"

#include <cstdint>

class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps an existing file for reading, or for reading and writing.
    const void* open_read(const String& name, bool sequential);
    void* open_read_write(const String& name, bool sequential);

    // Creates the file, or empties an existing one, gives it exactly `size` bytes and maps it
    // for reading and writing; the view holds `size` zero bytes. A failure after the file was
    // created leaves it on disk, emptied or already at its size.
    void* create_write(const String& name, int32_t size, bool sequential);

    // Unmaps the view and closes the file; closing is what completes the file on disk.
    void close();

    void* view() const { return view_.data; }
    // The size asked for by create_write, or the file's size after an open.
    int32_t size() const { return size_; }
    // The size the system reports for the open file (0 when none is open).
    int32_t file_size() const;

private:
    void* open_existing(const String& name, platform::FileAccess access, bool sequential);

    platform::MappedView view_;
    platform::FileHandle file_ = platform::invalid_file_handle;
    int32_t size_ = 0;
};
