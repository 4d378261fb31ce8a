#pragma once
// Ending the process from deep inside the system (a heap shortage, a confirmed abort). A
// confirmed abort must not run static destructors in the middle of an export (half-built
// objects, pools still in use), so the process ends without them, after what was written to
// the run-time library's streams has reached its files.
#include "platform/api.h"

namespace platform
{

// Flushes every open stream of the C and C++ run-time libraries, then ends the process with
// `code` without running exit handlers or static destructors. Does not return.
[[noreturn]] PLATFORM_API void exit_process_now(int code);

} // namespace platform
