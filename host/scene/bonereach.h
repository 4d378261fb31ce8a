#pragma once
// How far a skinned mesh reaches from its bones: per bone the farthest vertex bound to it
// (its distance from the bone's origin, which no rigid motion changes), and the bind pose's
// extent along Z, the character's height. Measured from the source's vertices as the host
// binds them, so that a stand-in mesh (an animation export's) reaches as far as the real one.
#include "hostsdk/inode.h"

#include <unordered_map>

struct BoneReach
{
    bool measured = false;
    std::unordered_map<const INode*, double> farthest;
    double low_z = 0;
    double high_z = 0;
};
