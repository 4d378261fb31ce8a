#pragma once
// One clip of a scene description as host keys.
//
// The scene's animation range is the clip's: from 0 to its length, in ticks (4800 per
// second). By default every animated part of a node (position, rotation) is baked at every
// time of the exporter's 30 Hz grid (every 160 ticks) and at the clip's end, from the
// source's curves; with source_keys the part keeps the source's own key times instead.
// Curves are evaluated as the description says: STEP holds a key's value until the next,
// LINEAR interpolates positions linearly and rotations spherically, CUBICSPLINE is the
// Hermite curve of the stored values and tangents.
//
// Scale is baked out of the host's nodes (see importnodes.h): scale keys add no host keys,
// and an animated scale is named in a warning.
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"
#include "host/import/present/importnodes.h"

#include <string>

class Scene;

// A summary of every clip, for the report.
void describe_clips(const source::Description& description, int chosen, ImportReport& report);

// Sets the scene's range from clip index (the part options.has_range asks for; a range that
// starts past the clip's end throws SceneError) and, with bake, the keys of the animated nodes.
// `mesh_bones` are each skinned mesh's bone entries: a bone below a moving node that is no
// bone of its mesh is keyed for that motion too (ancestormotion.h).
void import_clip(const source::Description& description, int index, const NodeTable& table,
                 const HostNodes& host, const std::vector<std::vector<int>>& mesh_bones,
                 const AxisConversion& axes, const ImportOptions& options, Scene& scene,
                 ImportReport& report);
