#pragma once
// Ending the process from deep inside the system (a heap shortage, a confirmed abort): the
// standard streams are flushed so that what was written reaches its files, then the process
// ends at once with the code, without running static destructors or exit handlers, as the
// system's own process exit does.
#include "platform/api.h"

namespace platform
{

[[noreturn]] PLATFORM_API void exit_process(int code);

} // namespace platform
