#pragma once
// What the list of an export's outputs needs of a scene, from as little of it as settles it: the
// clips' names (each clip's file) and the skeletons' roots (a file pair each), with the files
// an export would read. A glTF's JSON alone (a .glb's JSON chunk), or an FBX file's own records
// (host/import/fbx/: its takes, models and skins, never the supervised Assimp child), settles
// them when every mesh has one skin and one primitive or material, its joints under one node,
// no other mesh hangs in the scene, and no --mesh is given (props and rigid scenes, and the way
// the weights of several primitives split a skin, need the whole read); the listing reads the
// whole file otherwise, as the export does.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct OutputFacts
{
    source::Description clips;          // its clips' names alone (and its path, for messages)
    std::vector<std::string> skeletons; // the root joint's name of each skeleton, as SceneSource counts them
    std::vector<std::string> inputs;    // the scene, then the files it names
};

// Null when the outline does not settle the files (or is not a glTF's): read the scene whole.
std::optional<OutputFacts> outline_output_facts(const std::string& scene, const ImportOptions& options,
                                                uint64_t max_input_bytes);
