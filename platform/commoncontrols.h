#pragma once
// The common controls' initialisation. There is nothing to set up here, but the calls are
// counted, so start-up code that must do it exactly once can be checked.
#include "platform/api.h"

namespace platform
{

PLATFORM_API void init_common_controls();
PLATFORM_API unsigned common_controls_init_count();

} // namespace platform
