#pragma once
// The module's resources as data: the string table, the version resource and the two dialog
// templates. The entry point registers them with the platform at attach, keyed by the module
// handle, and removes them at detach.
#include "platform/resources.h"

const platform::ModuleResources& module_resources();
