#pragma once
// A bone's baked keys as the engine plays them, and how far a lighter key set strays from them.
//
// The engine reads a key's duration (the time to the bone's next key, in seconds as a float)
// as whole milliseconds, truncated, and plays key k at the sum of its durations 0 to k: a key
// is reached when its successor's time has come. A bone keyed at every 1/30 s grid time thus
// shows grid sample j at 33 (j + 1) ms. A bone keyed more sparsely adds trunc(n x 33.33) ms for
// a gap of n grid steps, a third of a millisecond more per step than the full bake: its keys
// run ahead of the grid, and a key presented with the sample taken at its own grid time would
// show that sample a whole gap too late. So a kept key presents the pose the full bake shows at
// the moment the engine plays that key (`played_full` at its play time): nothing plays late and
// bones with different key sets sample one and the same played motion, so they cannot drift.
//
// Between keys the engine interpolates translations linearly and rotations by normalised
// linear interpolation along the shorter arc. Both the full bake and a lighter key set are
// played that way, and both are piecewise in time with corners at their keys; at the lighter
// set's own keys they agree, so the largest difference lies at one of the full bake's keys:
// comparing at every grid sample measures the whole playback.
//
// Poses are local parts in the bone's parent space (position, unit rotation), as the host's
// controllers hold them: the written key is that local transform followed by a fixed bind
// transform, which moves every interpolated value alike.
#include <array>
#include <cstddef>
#include <vector>

using Vec3d = std::array<double, 3>;
using Quat4d = std::array<double, 4>; // x, y, z, w

struct LocalPose
{
    Vec3d position{0, 0, 0};
    Quat4d rotation{0, 0, 0, 1};
};

// Milliseconds the engine adds for a key whose next key follows `steps` grid steps later
// (the duration as the exporter writes it, read back as the engine reads it).
int played_gap_ms(int steps);

// The engine's blend of two keys at fraction s (0: a, 1: b).
LocalPose blend_poses(const LocalPose& a, const LocalPose& b, double s);

// The full bake of a bone, one pose per grid time (at least one), as the engine plays it.
class PlayedTrack
{
public:
    explicit PlayedTrack(const std::vector<LocalPose>& grid);

    size_t size() const { return grid_.size(); }
    const LocalPose& sample(size_t j) const { return grid_[j]; }
    // When the engine shows sample j.
    int sample_ms(size_t j) const { return int(j + 1) * step_ms_; }
    // The pose shown at `ms`: the first sample before its time, the last after it.
    LocalPose played_full(double ms) const;

private:
    const std::vector<LocalPose>& grid_;
    int step_ms_;
};

// How far a vertex moves when pose `a` stands in for pose `b`, for a vertex at most `reach`
// from the bone's origin: the rotation's chord at that distance plus the translation's gap.
double pose_error(const LocalPose& a, const LocalPose& b, double reach);

// The engine's playback of a lighter key set: keys at increasing play times `ms` with poses.
struct PlayedKeys
{
    std::vector<int> ms;
    std::vector<LocalPose> poses;
    LocalPose at(double time_ms) const;
};

// The largest pose_error over every grid sample between the lighter set and the full bake.
double played_error(const PlayedTrack& full, const PlayedKeys& keys, double reach);
