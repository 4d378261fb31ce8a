#pragma once
// Buffered files opened by the system's own names. The name goes through the path
// translation; the mode is the run-time library's ("r", "w", "a", with "b" for binary and "+"
// for update). A file read in text mode (no "b", no "+") reads as it does on Windows: a CR LF
// pair comes back as one LF, and a Ctrl-Z (0x1A) ends the text. Writing in text mode writes
// LF line ends, the convention of this system's files here.
#include "platform/api.h"

#include <cstdio>

namespace platform
{

// The open stream, to be closed with fclose; null when the file cannot be opened.
PLATFORM_API std::FILE* open_file(const char* name, const char* mode);

} // namespace platform
