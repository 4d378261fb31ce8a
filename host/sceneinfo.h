#pragma once
// The report of `quorv info SCENE`: nodes, skinned meshes, clips, and what an export would
// write or refuse, and why.
#include "host/importoptions.h"
#include "host/scene.h"

#include <string>

std::string describe_scene(const std::string& path, const Scene& scene, const ImportReport& report);
