#pragma once
// Files mapped into memory: the primitives a mapped file is built from. Every open takes an
// exclusive lock for the whole time the handle is open ("no sharing"): another opener, in
// this process or any other, is refused with error_sharing_violation. The lock belongs to the
// open file itself, so closing some other descriptor of the same file never drops it.
// Failures return the invalid value and set last_error().
#include "platform/api.h"
#include "platform/lasterror.h"

#include <cstdint>

namespace platform
{

using FileHandle = int;
inline constexpr FileHandle invalid_file_handle = -1;

enum class FileAccess
{
    read,
    read_write
};

// How the bytes will be visited: front to back once, or anywhere.
enum class AccessHint
{
    sequential,
    random
};

// Opens an existing file.
PLATFORM_API FileHandle open_existing_file(const char* name, FileAccess access, AccessHint hint);

// Opens the file for reading and writing, creating it when missing and emptying it when not.
// The file is emptied only once the lock is held, so a file that another holder has mapped
// is never cut under it.
PLATFORM_API FileHandle create_file_always(const char* name, AccessHint hint);

// Gives the open file exactly `size` bytes (cut or extended with zeros).
PLATFORM_API bool set_file_size(FileHandle file, std::int64_t size);

// The size the system reports for the open file, or -1.
PLATFORM_API std::int64_t file_size(FileHandle file);

// Releases the lock and the handle; the invalid handle is ignored.
PLATFORM_API void close_file(FileHandle file);

// A view of a whole file.
struct MappedView
{
    void* data = nullptr;
    std::uint64_t size = 0;
};

// Maps the whole open file; writes through a read-write view reach the file. A file of 0
// bytes cannot be mapped (error_file_invalid). The view stays valid after close_file until
// unmap_view.
PLATFORM_API MappedView map_view(FileHandle file, FileAccess access, AccessHint hint);

// Unmaps the view and empties it; an empty view is ignored.
PLATFORM_API void unmap_view(MappedView& view);

} // namespace platform
