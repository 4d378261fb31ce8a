#pragma once
// The scene one `quorv export` reads: the scene file itself, or with --skeleton CHARACTER the
// scene's clips grafted onto CHARACTER's skeleton (motiongraft.h), so that the animation file
// fits CHARACTER's mesh file bone for bone.
#include "host/cli/options/settings.h"
#include "host/import/scenesource.h"

#include <functional>
#include <memory>

// Reads settings.scene (and settings.skeleton_scene), each within the size limit. Throws
// CommandError naming the file that could not be read or matched. `notes` gets what the graft
// says (the bones matched, units converted), each naming the scene; with each_bone, a note per
// bone saying how it was matched (quorv info). A --bone-map that does not fit is exit 1.
// `while_reading` is done while a supervised child reads settings.scene alone (SceneSource).
std::unique_ptr<SceneSource> open_scene_source(const Settings& settings, std::vector<std::string>& notes,
                                               const std::function<void()>& while_reading = {},
                                               bool each_bone = false);
