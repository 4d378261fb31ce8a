// Settings read and written through private profile files. Kept apart from the rest of
// String so that programs that never touch settings do not pull in the profile files.
#include "basic/str.h"

#include "platform/profilefile.h"

namespace
{
// Missing texts count as empty: an empty value writes an empty setting (a null value would
// delete the key instead).
const char* or_empty(const String& value)
{
    const char* p = value.chars();
    return p ? p : "";
}
} // namespace

void String::read_profile(const String& section, const String& key, const String& default_value,
                          const String& file)
{
    char setting[1024];
    unsigned n = platform::get_private_profile_string(
        or_empty(section), or_empty(key), or_empty(default_value), setting, sizeof setting, or_empty(file));
    assign(n == 0 ? "" : setting);
}

bool String::write_profile(const String& section, const String& key, const String& file) const
{
    return platform::write_private_profile_string(or_empty(section), or_empty(key), or_empty(*this),
                                                  or_empty(file));
}
