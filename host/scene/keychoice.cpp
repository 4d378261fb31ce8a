#include "host/scene/keychoice.h"

#include <algorithm>

namespace
{

// The key before a candidate gap: its play time and pose; none before the first key, which the
// engine holds from time 0.
struct Previous
{
    bool exists = false;
    int ms = 0;
    LocalPose pose;
};

// The worst error over the grid samples shown after `from` and up to `to`, played from `a`
// (held when there is none) to the pose at `to`.
double span_error(const PlayedTrack& full, const Previous& a, int to_ms, const LocalPose& to_pose,
                  double reach)
{
    double worst = 0;
    const int step = full.sample_ms(0);
    // Samples shown in (a.ms, to_ms]: j + 1 > a.ms / step, up to the last sample.
    size_t j = a.exists ? size_t(a.ms / step) : 0;
    for (; j < full.size() && full.sample_ms(j) <= to_ms; ++j)
    {
        const int at = full.sample_ms(j);
        if (a.exists && at <= a.ms)
            continue;
        const LocalPose shown =
            a.exists ? blend_poses(a.pose, to_pose, double(at - a.ms) / double(to_ms - a.ms)) : to_pose;
        worst = std::max(worst, pose_error(shown, full.sample(j), reach));
    }
    return worst;
}

// A gap of `steps` after the key at grid `from`: the error it brings, with the key's time and pose.
struct Gap
{
    double error = 0;
    int ms = 0;
    LocalPose pose;
};

Gap try_gap(const PlayedTrack& full, const Previous& previous, int from, int steps, double reach)
{
    Gap gap;
    gap.ms = previous.ms + played_gap_ms(steps);
    gap.pose = full.played_full(gap.ms);
    gap.error = span_error(full, previous, gap.ms, gap.pose, reach);
    // Reaching the last sample fixes the last key too: one step after, the bake's last pose.
    if (size_t(from + steps) + 1 == full.size())
    {
        Previous here{true, gap.ms, gap.pose};
        const int last_ms = gap.ms + played_gap_ms(1);
        gap.error = std::max(gap.error, span_error(full, here, last_ms, full.played_full(last_ms), reach));
    }
    return gap;
}

KeyChoice choose_greedily(const PlayedTrack& full, double reach, double budget, int max_gap)
{
    KeyChoice choice;
    const int last = int(full.size()) - 1;
    Previous previous;
    int from = 0;
    while (from < last)
    {
        const int room = max_gap > 0 ? std::min(max_gap, last - from) : last - from;
        // Doubling until a gap fails or reaches the end, then halving between.
        int good = 1;
        Gap best = try_gap(full, previous, from, 1, reach);
        int bad = 0;
        for (int steps = 2; good < room;)
        {
            steps = std::min(steps, room);
            Gap gap = try_gap(full, previous, from, steps, reach);
            if (gap.error <= budget)
            {
                good = steps, best = gap;
                steps *= 2;
            }
            else
            {
                bad = steps;
                break;
            }
        }
        while (bad > good + 1)
        {
            const int mid = good + (bad - good) / 2;
            Gap gap = try_gap(full, previous, from, mid, reach);
            if (gap.error <= budget)
                good = mid, best = gap;
            else
                bad = mid;
        }
        choice.grid.push_back(from);
        choice.poses.push_back(best.pose);
        choice.ms.push_back(best.ms);
        choice.error = std::max(choice.error, best.error);
        previous = {true, best.ms, best.pose};
        from += good;
    }
    // The last sample: one step after the key before it (or the only key of a single sample).
    const int last_ms = previous.ms + played_gap_ms(1);
    choice.grid.push_back(last);
    choice.poses.push_back(full.played_full(last_ms));
    choice.ms.push_back(last_ms);
    return choice;
}

} // namespace

KeyChoice choose_keys(const PlayedTrack& full, double reach, double budget, int max_gap)
{
    // A gap of three steps or more puts the later keys off the full bake's play times (it adds
    // a millisecond per three steps), and then even a gap of one step between two keys cuts the
    // corner of the full bake's playback at the sample between. Gaps of one or two steps add
    // exactly 33 ms a step: every key stays on a sample, a gap of one step costs nothing, and
    // in busy motion that often keeps fewer keys. Both are tried; the lighter one that fits wins.
    KeyChoice free = choose_greedily(full, reach, budget, max_gap);
    KeyChoice aligned = choose_greedily(full, reach, budget, max_gap > 0 && max_gap < 2 ? max_gap : 2);
    if (free.error <= budget && free.grid.size() <= aligned.grid.size())
        return free;
    return aligned;
}
