#pragma once
// Key reduction of a baked clip: the host presents a bone's keys at only the grid times it
// needs, chosen so that every vertex of every skinned mesh, as the engine plays the written
// files, stays within a stated distance of where the full bake puts it (keyplayback.h for the
// playback and the poses a kept key presents, keybudget.h for the share of each bone,
// keychoice.h for the choice).
//
// Which bones are reduced: a bone of a skinned mesh whose parent node is a bone of that mesh
// too (the exporter then writes its key as its local transform), whose keys are the full 30 Hz
// bake, and that sits above no other mesh's skeleton root. A root bone keeps all its keys: the
// engine takes an animation's length (and its slice count) from the root's keys, so lengths
// stay those of the full bake, and a root's key holds the world transform of every node above.
// Bones in a scene without a measured reach (bonereach.h) are left alone.
#include <cstddef>

class Scene;

struct KeyReduction
{
    size_t total = 0;  // bone keys of the full bake
    size_t kept = 0;   // of those, presented
    double stated = 0; // the distance asked for
    double worst = 0;  // the largest error the chosen keys bring to any vertex (a bound)
};

// The character's height from the skins' measured reach (0 when none is measured).
double measured_height(Scene& scene);

// Reduces the keys of the scene's baked bones to within `max_error` (output units; > 0).
KeyReduction reduce_baked_keys(Scene& scene, double max_error);
