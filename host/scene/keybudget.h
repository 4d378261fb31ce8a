#pragma once
// How much of the stated error each bone's keys may spend, so that every vertex stays within it.
//
// A vertex moves with its bone and every bone above it: when a bone's local pose is off by a
// rotation of chord c (at unit distance) and a translation of length d, every point that
// depends on it, at most r from its origin, moves by at most c r + d, and the errors of the
// bones along the way add up. r is the bone's farthest dependent vertex, bounded without
// posing anything: its own farthest vertex, or a child's reach plus the child's farthest
// offset from it, whichever is larger.
//
// The budget is carried down the tree, one grid sample at a time: at each sample a bone may
// spend what its ancestors left there, shared evenly with the longest chain of reduced bones
// below it; what its keys actually spend at that sample is taken off before its children are
// served. Every path from a root to a vertex then spends at most the stated error at every
// sample. A bone's error is small near its keys and grows between them, and its ancestors'
// keys fall elsewhere: a share that follows the samples leaves its children far more than one
// counted at each ancestor's worst sample.
#include <vector>

// Nodes are listed parents first; parent -1 for a root.
struct BudgetNode
{
    int parent = -1;
    double own_reach = 0;  // the farthest vertex bound to the node itself
    double max_offset = 0; // the node's farthest distance from its parent's origin, over the clip
    bool reduced = false;  // its keys are chosen here (others keep theirs, spending nothing)
};

// Each node's farthest dependent vertex.
std::vector<double> dependent_reach(const std::vector<BudgetNode>& nodes);

// Each node's count of reduced nodes on the longest chain down from it, itself included.
std::vector<int> reduced_depth(const std::vector<BudgetNode>& nodes);

// What a reduced node may spend at a sample, given what its ancestors spent there.
inline double node_budget(double stated, double spent_above, int depth)
{
    const double left = stated - spent_above;
    return left > 0 && depth > 0 ? left / depth : 0.0;
}
