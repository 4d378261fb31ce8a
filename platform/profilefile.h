#pragma once
// Private profile (ini) files with the semantics the system relies on: sections and keys
// matched without regard to letter case, a default when the file, the section or the key is
// missing, and writing that keeps the rest of the file as it was. File names are the
// system's own (".\zanthor.ini") and go through the path translation.
#include "platform/api.h"

#include <string>

namespace platform
{

// Copies the value of `key` in `section` (or `default_value`, or "" when that is null) into
// `out`, at most size - 1 characters and a terminating zero; returns the characters copied.
// With a null `key` the names of the section's keys, and with a null `section` the names of
// all sections, are listed instead, each ended by a zero and the list by a second zero; a
// list that does not fit is cut and size - 2 is returned.
PLATFORM_API unsigned get_private_profile_string(const char* section, const char* key,
                                                 const char* default_value, char* out, unsigned size,
                                                 const char* file);

// The value of `key` read as a decimal integer (leading blanks and a sign allowed, reading
// stops at the first other character); `default_value` when the key is missing or empty.
PLATFORM_API int get_private_profile_int(const char* section, const char* key, int default_value,
                                         const char* file);

// Sets `key` in `section` to `value`, creating the file and the section when needed; a null
// value deletes the key and a null key the whole section. Returns false when the file cannot
// be written.
PLATFORM_API bool write_private_profile_string(const char* section, const char* key, const char* value,
                                               const char* file);

// Where profile files are kept: on disk, unless a store is installed. A store sees the native
// path and whole file contents; the fuzz target keeps its settings file in memory this way,
// so it runs at the speed of the parser rather than of the file system.
class ProfileStore
{
public:
    virtual ~ProfileStore() = default;
    // False when there is no such file (the defaults then hold).
    virtual bool read(const std::string& path, std::string& bytes) = 0;
    virtual bool write(const std::string& path, const std::string& bytes) = 0;
};

// Installs the store (null: the disk again). The store must outlive its use.
PLATFORM_API void set_profile_store(ProfileStore* store);

} // namespace platform
