#pragma once
// The numbers of a scene description, held to what a character can mean: finite, and no
// larger in magnitude than 1e9 (a billion metres, or of any unit a file declares). Larger
// values are damage, not art: multiplied through a skeleton and a bind matrix they overflow
// into infinities in the written files. Every reader's description passes here before the
// host presents it, so every import path refuses them alike (JSON scenes hold the same bound).
#include "host/import/description/description.h"

inline constexpr float largest_scene_number = 1e9f;

// Throws SceneError ("FILE: WHAT holds a number that is not finite or past 1e9 in
// magnitude"), WHAT naming the node, skin joint, mesh or clip channel that holds it.
void check_description_numbers(const source::Description& description);
