#pragma once
// `quorv --version`: quorv's own version, then what the exporter module says of itself.
#include "host/cli/options/settings.h"

int run_version_command(const Settings& settings);
