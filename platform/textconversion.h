#pragma once
// Wide and narrow text. The system's text is single-byte in the Windows code page 1252; wide
// text is UTF-16-like code units held in wchar_t. The counts and the sizing rules are those
// of the system's conversion functions: a count of -1 converts up to and including the
// terminating zero (and counts it), a room of 0 asks for the size needed, and a room that is
// too small converts nothing and returns 0 (last error error_insufficient_buffer).
#include "platform/api.h"

namespace platform
{

PLATFORM_API int narrow_to_wide(const char* text, int count, wchar_t* out, int room);

// Characters the code page does not have become "?"; `lossy` (may be null) says whether any did.
PLATFORM_API int wide_to_narrow(const wchar_t* text, int count, char* out, int room, bool* lossy);

} // namespace platform
