#pragma once
// The scene one `quorv export` reads: the scene file itself, or with --skeleton CHARACTER the
// scene's clips grafted onto CHARACTER's skeleton (motiongraft.h), so that the animation file
// fits CHARACTER's mesh file bone for bone.
#include "host/cli/cli.h"
#include "host/import/scenesource.h"

#include <memory>

// Reads settings.scene (and settings.skeleton_scene), each within the size limit. Throws
// CommandError naming the file that could not be read or matched. The graft's notes (units
// converted, bones left at rest) are printed unless --quiet.
std::unique_ptr<SceneSource> open_scene_source(const Settings& settings);
