/*
 * Opens or creates a file, maps it whole and hands out the address of the view. Both ways in close
 * what was held, get a handle, settle the size and map, and any step that fails after the handle
 * was obtained goes back through close. The view and the handle belong to the object, so a
 * returned address is valid only until the next open, close or destruction.
 */
#include "basic/mappedfile.h"

#include <cstring>

namespace
{

platform::AccessHint hint_for(bool sequential)
{
    return sequential ? platform::AccessHint::sequential : platform::AccessHint::random;
}

const char* name_text(const String& name)
{
    const char* text = name.chars();
    return text ? text : "";
}

} // namespace

MappedFile::~MappedFile()
{
    close();
}

void MappedFile::close()
{
    platform::unmap_view(view_);
    if (file_ != platform::invalid_file_handle)
    {
        platform::close_file(file_);
        file_ = platform::invalid_file_handle;
    }
}

void* MappedFile::open_existing(const String& name, platform::FileAccess access, bool sequential)
{
    close();
    file_ = platform::open_existing_file(name_text(name), access, hint_for(sequential));
    if (file_ == platform::invalid_file_handle)
        return nullptr;
    // Checked as 64 bits before the cast below, so no size is cut short. An empty file is turned
    // away here, before the mapping is tried.
    std::int64_t bytes = platform::file_size(file_);
    // The size member is 32 bits wide: a larger file is not ours to map.
    if (bytes <= 0 || bytes > INT32_MAX)
    {
        close();
        return nullptr;
    }
    view_ = platform::map_view(file_, access, hint_for(sequential));
    if (!view_.data)
    {
        close();
        return nullptr;
    }
    size_ = static_cast<int32_t>(bytes);
    return view_.data;
}

const void* MappedFile::open_read(const String& name, bool sequential)
{
    return open_existing(name, platform::FileAccess::read, sequential);
}

void* MappedFile::open_read_write(const String& name, bool sequential)
{
    return open_existing(name, platform::FileAccess::read_write, sequential);
}

void* MappedFile::create_write(const String& name, int32_t size, bool sequential)
{
    close();
    // Stored before any check, so size() gives the size asked for even when creation fails.
    size_ = size;
    if (size < 0)
        return nullptr;
    file_ = platform::create_file_always(name_text(name), hint_for(sequential));
    if (file_ == platform::invalid_file_handle)
        return nullptr;
    // The size must be set before mapping, because the view covers the file as it then stands.
    if (!platform::set_file_size(file_, size))
    {
        close();
        return nullptr;
    }
    view_ = platform::map_view(file_, platform::FileAccess::read_write, hint_for(sequential));
    if (!view_.data)
    {
        close();
        return nullptr;
    }
    std::memset(view_.data, 0, static_cast<size_t>(size));
    return view_.data;
}

int32_t MappedFile::file_size() const
{
    if (file_ == platform::invalid_file_handle)
        return 0;
    std::int64_t bytes = platform::file_size(file_);
    return bytes < 0 || bytes > INT32_MAX ? 0 : static_cast<int32_t>(bytes);
}
