#pragma once
// Private profile (ini) files with the semantics the system relies on: sections and keys
// matched without regard to letter case, a default when the file, the section or the key is
// missing, and writing that keeps the rest of the file as it was. File names are the
// system's own (".\zanthor.ini") and go through the path translation.
#include "platform/api.h"

namespace platform
{

// Copies the value of `key` in `section` (or `default_value`, or "" when that is null) into
// `out`, at most size - 1 characters and a terminating zero; returns the characters copied.
PLATFORM_API unsigned get_private_profile_string(const char* section, const char* key, const char* default_value,
                                                 char* out, unsigned size, const char* file);

// Sets `key` in `section` to `value`, creating the file and the section when needed; a null
// value deletes the key. Returns false when the file cannot be written.
PLATFORM_API bool write_private_profile_string(const char* section, const char* key, const char* value,
                                               const char* file);

} // namespace platform
