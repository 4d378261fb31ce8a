#pragma once
// The joint a vertex is bound to rigidly: its heaviest influence (the lower joint on a tie).
#include "host/import/description/description.h"

#include <vector>

// The heaviest joint (a rank in the skin) of every vertex of a primitive, -1 for none.
std::vector<int> heaviest_joints(const source::Primitive& p);
