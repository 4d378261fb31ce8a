#pragma once
// Which grid samples of a bone's full bake become keys, and what each kept key presents.
//
// The keys are chosen from the start, one gap at a time: a gap of n grid steps after a key
// fixes that key's play time (keyplayback.h), hence its pose (the full bake as played then),
// and the playback between it and the key before. The gap is the longest that keeps every grid
// sample it covers within the budget, found by doubling and then halving the step. A long gap
// moves the later keys off the samples' play times, where busy motion may leave no gap within
// the budget: the keys since the last one on a sample are then made again with short gaps
// (keychoice.cpp says why those always fit). The same is done with short gaps throughout, and
// the lighter choice is kept. A key off the samples' times presents the full bake as played
// then, or where that does not fit the motion before the last corner carried on to then
// (PlayedTrack::played_before_corner). The first and last grid samples
// are always kept, as the exporter keys them anyway; the last presents the bake's last pose,
// which the full bake also holds from then on.
#include "host/scene/keyplayback.h"

#include <vector>

struct KeyChoice
{
    std::vector<int> grid;        // the kept grid samples, increasing, the first 0 and the last the bake's
    std::vector<LocalPose> poses; // what each kept key presents
    std::vector<int> ms;          // when the engine plays it
    double error = 0;             // the largest share of a sample's budget spent (1: all of it)
    std::vector<double> errors;   // the pose_error at every grid sample
};

// The gaps a choice may take: long ones where they fit (taken back where busy motion
// follows), or short ones (one or two steps) throughout.
enum class KeyGaps
{
    mixed,
    short_only,
    lighter, // both, keeping the one with fewer keys
};

// Keys of `full` (at least one sample) within `budget`, one distance for each grid sample, for a
// vertex at most `reach` from the bone (the error reached at a sample is at most its budget,
// but for rounding where the budget is 0). `max_gap` caps a gap in grid steps (0: none).
KeyChoice choose_keys(const PlayedTrack& full, double reach, const std::vector<double>& budget,
                      int max_gap = 0, KeyGaps gaps = KeyGaps::lighter);
