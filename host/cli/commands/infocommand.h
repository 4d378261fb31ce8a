#pragma once
// `quorv info SCENE`: the scene as the exporter would see it, from describe_scene.
#include "host/cli/options/settings.h"

int run_info_command(const Settings& settings);
