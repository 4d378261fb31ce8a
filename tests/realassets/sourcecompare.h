#pragma once
// Written bones against the source's own evaluation (host/import/description/sourcepose.h): the engine's
// pose of a mesh file's bones under an animation file's keys, bone by bone, held to the pose
// the source description gives at the same moment.
#include "host/import/description/description.h"
#include "host/tools/pose.h"

#include <vector>

class AnimObj;
class MeshFile;
struct MeshFileMesh;

// One moment of a clip: the engine's time of a key, and the source's time it was sampled at.
struct KeyMoment
{
    float engine_ms = 0;
    double source_seconds = 0;
};

// Expects every bone of `mesh` posed by `tree` at each moment to stand where clip `clip` of
// `source` (Y up, in the written files' length unit) puts its node of the same name: each bone
// against its parent bone, as the keys hold it, and a root bone in the world. Seen through
// points a short way along each of the bone's axes, each within `tolerance`.
void expect_bones_posed_as_source(const MeshFile& file, const MeshFileMesh& mesh, const AnimObj& tree,
                                  const source::Description& source, int clip,
                                  const std::vector<KeyMoment>& moments, float tolerance);

// The bone of `tree` with the most keys (the first of them): the one that shows the grid.
const AnimObj& most_keyed_bone(const AnimObj& tree);
