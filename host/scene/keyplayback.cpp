#include "host/scene/keyplayback.h"

#include <cmath>

namespace
{

constexpr int kGridStepTicks = 160;

} // namespace

int played_gap_ms(int steps)
{
    // As the exporter writes it (ticks over 4800, rounded once to a float) and the engine
    // reads it (times 1000 in single precision, truncated).
    const float seconds = float(double(steps) * kGridStepTicks / 4800.0);
    return int(seconds * 1000.0f);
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
    // A key on a sample's time (short gaps keep them there) shows that sample.
    if (index == double(j))
        return grid_[j];
    return blend_poses(grid_[j], grid_[j + 1], index - double(j));
}

LocalPose PlayedTrack::played_before_corner(double ms) const
{
    const double index = ms / step_ms_ - 1.0;
    if (!(index > 1))
        return played_full(ms);
    const size_t j = size_t(index);
    if (j + 1 >= grid_.size() || index == double(j))
        return played_full(ms);
    return blend_poses(grid_[j - 1], grid_[j], 1.0 + (index - double(j)));
}
