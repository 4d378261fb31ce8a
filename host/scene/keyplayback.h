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
#include <cmath>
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

// The engine's blend of two keys at fraction s (0: a, 1: b). Inline: the key choice asks for
// it at every sample of every gap it tries.
inline LocalPose blend_poses(const LocalPose& a, const LocalPose& b, double s)
{
    LocalPose out;
    const Quat4d& p = a.rotation;
    const Quat4d& q = b.rotation;
    const double sign = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3] < 0 ? -1.0 : 1.0;
    double length_squared = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        out.rotation[i] = p[i] + (sign * q[i] - p[i]) * s;
        length_squared += out.rotation[i] * out.rotation[i];
    }
    if (length_squared > 0)
    {
        const double scale = 1.0 / std::sqrt(length_squared);
        for (double& v : out.rotation)
            v *= scale;
    }
    else
        out.rotation = p;
    for (size_t i = 0; i < 3; ++i)
        out.position[i] = a.position[i] + (b.position[i] - a.position[i]) * s;
    return out;
}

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
    // The segment that ends at the last sample shown by `ms`, carried on to `ms`: between two
    // samples the pose of the full bake's motion before the corner at the first of them. A key
    // a long gap has moved off the samples' times plays a corner late; presenting this pose
    // instead, the playback from the key before still passes through the corner's sample.
    // played_full where `ms` is on a sample's time or before the second sample.
    LocalPose played_before_corner(double ms) const;

private:
    const std::vector<LocalPose>& grid_;
    int step_ms_;
};

// How far a vertex moves when pose `a` stands in for pose `b`, for a vertex at most `reach`
// from the bone's origin: the rotation's chord at that distance plus the translation's gap.
inline double pose_error(const LocalPose& a, const LocalPose& b, double reach)
{
    // The vector part of conj(a) b has the length sin(half the angle between them): a point
    // at distance r moves by the chord 2 r sin(half angle).
    const Quat4d& p = a.rotation;
    const Quat4d& q = b.rotation;
    const double vx = p[3] * q[0] - q[3] * p[0] - (p[1] * q[2] - p[2] * q[1]);
    const double vy = p[3] * q[1] - q[3] * p[1] - (p[2] * q[0] - p[0] * q[2]);
    const double vz = p[3] * q[2] - q[3] * p[2] - (p[0] * q[1] - p[1] * q[0]);
    const double dx = a.position[0] - b.position[0], dy = a.position[1] - b.position[1],
                 dz = a.position[2] - b.position[2];
    return 2.0 * std::sqrt(vx * vx + vy * vy + vz * vz) * reach + std::sqrt(dx * dx + dy * dy + dz * dz);
}

// pose_error(blend_poses(a, b, s), sample, reach) without making the blended pose: the
// choice of keys asks it at every sample of every gap it tries.
inline double blend_error(const LocalPose& a, const LocalPose& b, double s, const LocalPose& sample,
                          double reach)
{
    const Quat4d& p = a.rotation;
    const Quat4d& q = b.rotation;
    const double sign = p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3] < 0 ? -1.0 : 1.0;
    const double x = p[0] + (sign * q[0] - p[0]) * s, y = p[1] + (sign * q[1] - p[1]) * s,
                 z = p[2] + (sign * q[2] - p[2]) * s, w = p[3] + (sign * q[3] - p[3]) * s;
    const double length_squared = x * x + y * y + z * z + w * w;
    if (!(length_squared > 0))
        return pose_error(blend_poses(a, b, s), sample, reach);
    // The vector part of conj(blend) sample, over the blend's length.
    const Quat4d& r = sample.rotation;
    const double vx = w * r[0] - r[3] * x - (y * r[2] - z * r[1]);
    const double vy = w * r[1] - r[3] * y - (z * r[0] - x * r[2]);
    const double vz = w * r[2] - r[3] * z - (x * r[1] - y * r[0]);
    double distance_squared = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        const double d = a.position[i] + (b.position[i] - a.position[i]) * s - sample.position[i];
        distance_squared += d * d;
    }
    return 2.0 * std::sqrt((vx * vx + vy * vy + vz * vz) / length_squared) * reach +
           std::sqrt(distance_squared);
}
