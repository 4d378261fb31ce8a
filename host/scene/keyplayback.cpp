#include "host/scene/keyplayback.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kGridStepTicks = 160;

double dot(const Quat4d& a, const Quat4d& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

} // namespace

int played_gap_ms(int steps)
{
    // As the exporter writes it (ticks over 4800, rounded once to a float) and the engine
    // reads it (times 1000 in single precision, truncated).
    const float seconds = float(double(steps) * kGridStepTicks / 4800.0);
    return int(seconds * 1000.0f);
}

LocalPose blend_poses(const LocalPose& a, const LocalPose& b, double s)
{
    LocalPose out;
    const double sign = dot(a.rotation, b.rotation) < 0 ? -1.0 : 1.0;
    double length_squared = 0;
    for (int i = 0; i < 4; ++i)
    {
        out.rotation[size_t(i)] =
            a.rotation[size_t(i)] + (sign * b.rotation[size_t(i)] - a.rotation[size_t(i)]) * s;
        length_squared += out.rotation[size_t(i)] * out.rotation[size_t(i)];
    }
    if (length_squared > 0)
        for (double& v : out.rotation)
            v /= std::sqrt(length_squared);
    else
        out.rotation = a.rotation;
    for (size_t i = 0; i < 3; ++i)
        out.position[i] = a.position[i] + (b.position[i] - a.position[i]) * s;
    return out;
}

PlayedTrack::PlayedTrack(const std::vector<LocalPose>& grid) : grid_(grid), step_ms_(played_gap_ms(1)) {}

LocalPose PlayedTrack::played_full(double ms) const
{
    const double index = ms / step_ms_ - 1.0; // sample j is shown at (j + 1) steps
    if (!(index > 0))
        return grid_.front();
    const size_t j = size_t(index);
    if (j + 1 >= grid_.size())
        return grid_.back();
    return blend_poses(grid_[j], grid_[j + 1], index - double(j));
}

double pose_error(const LocalPose& a, const LocalPose& b, double reach)
{
    // The vector part of conj(a) b has the length sin(half the angle between them): a point
    // at distance r moves by the chord 2 r sin(half angle).
    const Quat4d& p = a.rotation;
    const Quat4d& q = b.rotation;
    const double vx = p[3] * q[0] - q[3] * p[0] - (p[1] * q[2] - p[2] * q[1]);
    const double vy = p[3] * q[1] - q[3] * p[1] - (p[2] * q[0] - p[0] * q[2]);
    const double vz = p[3] * q[2] - q[3] * p[2] - (p[0] * q[1] - p[1] * q[0]);
    const double chord = 2.0 * std::sqrt(vx * vx + vy * vy + vz * vz);
    const double dx = a.position[0] - b.position[0], dy = a.position[1] - b.position[1],
                 dz = a.position[2] - b.position[2];
    return chord * reach + std::sqrt(dx * dx + dy * dy + dz * dz);
}

LocalPose PlayedKeys::at(double time_ms) const
{
    if (time_ms <= ms.front())
        return poses.front();
    const size_t k = size_t(std::lower_bound(ms.begin(), ms.end(), time_ms) - ms.begin());
    if (k >= ms.size())
        return poses.back();
    const double span = double(ms[k]) - ms[k - 1];
    return blend_poses(poses[k - 1], poses[k], span > 0 ? (time_ms - ms[k - 1]) / span : 1.0);
}

double played_error(const PlayedTrack& full, const PlayedKeys& keys, double reach)
{
    double worst = 0;
    for (size_t j = 0; j < full.size(); ++j)
        worst = std::max(worst, pose_error(keys.at(full.sample_ms(j)), full.sample(j), reach));
    return worst;
}
