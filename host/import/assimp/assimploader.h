#pragma once
// The host's side of the Assimp reader (assimpreader.h): libquorvassimp.so, loaded from the
// folder of the running program the first time a scene needs it, and kept loaded. A scene
// that needs no Assimp never loads it, nor libassimp behind it.
#include "host/import/assimp/supervise.h"
#include "host/import/description/description.h"

#include <functional>
#include <string>

// Throws SceneError ("FILE: what is wrong"), also when the library is missing or of
// another build.
source::Description read_scene_through_assimp(const std::string& path);

// The same in a child process of its own (supervise.h), so that a file that makes Assimp
// abort, grow without bound or hang costs one error line, not the process: the library is
// loaded in the child only, and the description comes back as bytes (descriptionwire.h).
// Call it before the exporter module is loaded and before any thread exists. `meanwhile` is
// done while the child reads (run_supervised).
source::Description read_scene_supervised(const std::string& path, const SuperviseLimits& limits,
                                          const std::function<void()>& meanwhile = {});

// Where the library is looked for: $QUORV_ASSIMP_READER when set, else beside the program.
std::string assimp_reader_path();
