#pragma once
// The one warning line an export gives about what the artist made and the files cannot hold,
// each kind with its count: "not exported: 2 textures, 12 morph targets (and their weight
// animation)". The clip's kinds (animated scale, a clip whose only motion is such) belong to an
// animation export only: a mesh export holds no motion and says nothing about clips.
#include "host/import/description/importoptions.h"

#include <string>

// "" when nothing is dropped.
std::string dropped_line(const DroppedContent& dropped, bool animation);

// What `more` drops besides `into`, for an export of several files (the file's own counts are
// the same in every presentation of it).
void add_dropped(DroppedContent& into, const DroppedContent& more);
