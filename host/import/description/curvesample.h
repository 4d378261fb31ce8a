#pragma once
// The value of a description's curve at a time, whether a curve leaves a rest value, and which
// nodes the curves move.
// Linear rotations are interpolated spherically along the shorter arc, by the same float
// arithmetic as the files' own viewers (Assimp's slerp, falling back to a linear blend within
// 1e-4 of the same rotation), so that a clip bakes the same keys on every run and platform.
#include "host/import/description/description.h"

#include <cstddef>
#include <vector>

// Where the last sample of one curve fell, for a caller that samples it at increasing times
// (a bake): the next search looks there first. The answer is the same without it.
struct CurveCursor
{
    size_t key = 0;
};

// A translation or scale curve at seconds: the first key's value before it, the last's after.
source::Vec3 sample_vector(const source::Curve& curve, double seconds, CurveCursor* cursor = nullptr);
// A rotation curve at seconds, normalised.
source::Quat sample_rotation(const source::Curve& curve, double seconds, CurveCursor* cursor = nullptr);

// Whether any key's value differs from rest (readers fill parts a clip does not animate with
// one key holding the rest value).
bool leaves_rest(const source::Curve& curve, const source::Vec3& rest, float tolerance = 1e-6f);
bool leaves_rest(const source::Curve& curve, const source::Quat& rest);

// For each node of the description, whether a curve of some clip animates it.
std::vector<bool> animated_nodes(const source::Description& description);
