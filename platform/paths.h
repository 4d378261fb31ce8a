#pragma once
// Path translation. The system names its files the Windows way (".\zanthor.ini",
// "c:\profile.txt"); every platform operation that takes a file name passes it through here.
// Backslashes become slashes, ".\" stays relative to the current directory, and a drive
// ("c:\", "c:", or a leading "\" meaning the root of the current drive) maps to one directory
// the user can choose. A name that already starts with "/" is a native absolute name (the
// host hands the exporter such names) and is kept.
#include "platform/api.h"

#include <string>

namespace platform
{

// The native file name for `path` (an empty name for a null one).
PLATFORM_API std::string native_path(const char* path);

// Sets the directory that drive roots map to; null or "" restores the default, which is the
// current directory at the time a file is opened.
PLATFORM_API void set_drive_root(const char* directory);

// The directory drive roots map to ("" while the default holds).
PLATFORM_API const std::string& drive_root();

} // namespace platform
