#pragma once
// One clip of an Assimp scene as host keys.
//
// The scene's animation range is the clip's: from 0 to its length, in ticks (4800 per
// second). By default every animated part of a node (position, rotation) is baked at every
// time of the exporter's 30 Hz grid (every 160 ticks) and at the clip's end, from the
// source's curves; with source_keys the part keeps the source's own key times instead.
// Curves are evaluated as the source says: glTF STEP holds a key's value until the next,
// LINEAR interpolates positions linearly and rotations spherically, CUBICSPLINE is the
// Hermite curve of the stored values and tangents. Assimp keeps only the values of cubic
// keys, so their tangents are read from the file itself (importsource.h); a curve whose
// tangents cannot be read is evaluated as LINEAR and named in a warning. FBX and COLLADA
// curves reach Assimp as keys that are interpolated linearly.
//
// Scale is baked out of the host's nodes (see importnodes.h): scale keys add no host keys,
// and an animated scale is named in a warning.
#include "host/import/importnodes.h"
#include "host/import/importoptions.h"
#include "host/import/importsource.h"

#include <string>

struct aiScene;
class Scene;

// The index of the clip options ask for (a name, else a decimal index; empty: the first),
// or -1 when the scene has no clip and none was asked for. Throws SceneError naming path
// when the clip does not exist.
int choose_clip(const aiScene& scene, const std::string& clip, const std::string& path);

// A summary of every clip, for the report.
void describe_clips(const aiScene& scene, int chosen, ImportReport& report);

// Sets the scene's range and the keys of the animated nodes from clip index.
void import_clip(const aiScene& source, int index, const NodeTable& table, const HostNodes& host,
                 const AxisConversion& axes, const SourceFacts& facts, bool source_keys, Scene& scene,
                 ImportReport& report);
