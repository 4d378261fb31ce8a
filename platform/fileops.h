#pragma once
// Whole-file operations: how an exporter replaces an output file only once its new contents
// are complete. Names are translated as every platform file name is (paths.h). Failures
// return false and set last_error().
#include "platform/api.h"

namespace platform
{

// Moves `from` to `to` in one step, replacing a file already called `to`: a reader sees the
// old file or the new one, never a mix. Both must be on the same file system.
PLATFORM_API bool replace_file(const char* from, const char* to);

// Removes a file (not a folder).
PLATFORM_API bool remove_file(const char* name);

// Makes the file's contents durable, so a replace after it cannot leave an empty file behind
// a crash.
PLATFORM_API bool flush_file(const char* name);

// True when a file or folder of that name exists.
PLATFORM_API bool file_exists(const char* name);

} // namespace platform
