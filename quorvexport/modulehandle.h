#pragma once
// The module's instance handle: the handle the host's loader returned for this module, stored
// by the entry point on every call. It keys the module's resources and is the descriptor's
// HInstance. Null until the entry point has run.
#include "hostsdk/hosttypes.h"

HINSTANCE module_handle();
void set_module_handle(HINSTANCE module);
