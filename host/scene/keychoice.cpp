#include "host/scene/keychoice.h"

#include <algorithm>
#include <cmath>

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

// The worst error over the grid samples shown after `a` and up to `to_ms`, played from `a`
// (held when there is none) to the pose at `to_ms`, each sample's error times its `weight` (the
// inverse of its budget: 1 spends it all); the count stops once it passes `limit`.
double span_error(const PlayedTrack& full, const Previous& a, int to_ms, const LocalPose& to_pose,
                  double reach, const double* weight, double limit)
{
    double worst = 0;
    const int step = full.sample_ms(0);
    // Samples shown in (a.ms, to_ms]: j + 1 > a.ms / step, up to the last sample.
    for (size_t j = a.exists ? size_t(a.ms / step) : 0; j < full.size() && full.sample_ms(j) <= to_ms; ++j)
    {
        const int at = full.sample_ms(j);
        const double error = a.exists && at < to_ms
                                 ? blend_error(a.pose, to_pose, double(at - a.ms) / double(to_ms - a.ms),
                                               full.sample(j), reach)
                                 : pose_error(to_pose, full.sample(j), reach);
        worst = std::max(worst, error * weight[j]);
        if (worst > limit)
            break;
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

Gap try_gap(const PlayedTrack& full, const Previous& previous, int from, int steps, double reach,
            const double* weight, double limit)
{
    Gap gap;
    gap.ms = previous.ms + played_gap_ms(steps);
    gap.pose = full.played_full(gap.ms);
    gap.error = span_error(full, previous, gap.ms, gap.pose, reach, weight, limit);
    // Off the samples' times, where the full bake as played then does not fit, the motion
    // before the corner carried on may.
    if (gap.error > limit && gap.ms % full.sample_ms(0) != 0)
    {
        const LocalPose carried = full.played_before_corner(gap.ms);
        const double error =
            span_error(full, previous, gap.ms, carried, reach, weight, std::min(limit, gap.error));
        if (error < gap.error)
            gap.error = error, gap.pose = carried;
    }
    // Reaching the last sample fixes the last key too: one step after, the bake's last pose.
    if (gap.error <= limit && size_t(from + steps) + 1 == full.size())
    {
        Previous here{true, gap.ms, gap.pose};
        const int last_ms = gap.ms + played_gap_ms(1);
        gap.error = std::max(
            gap.error, span_error(full, here, last_ms, full.played_full(last_ms), reach, weight, limit));
    }
    return gap;
}

// A key taken: where it is, the gap after it (which fixes its play time and pose), and whether
// it plays at a sample's time.
struct Taken
{
    int grid = 0;
    int steps = 0;
    Gap gap;
    bool on_sample = false;
};

// The longest gap from `from` within the budget, at most `room` steps; 0 when even one step
// is over it.
int longest_gap(const PlayedTrack& full, const Previous& previous, bool on_sample, int from, int room,
                double reach, const double* weight, double budget, int guess, Gap& best)
{
    // From a key on a sample's time (or the start) one step shows the very next sample: no
    // need to measure it.
    if (on_sample)
    {
        best.ms = previous.ms + played_gap_ms(1);
        best.pose = full.played_full(best.ms);
        best.error = 0;
        if (size_t(from) + 2 == full.size())
            best = try_gap(full, previous, from, 1, reach, weight, budget);
    }
    else
        best = try_gap(full, previous, from, 1, reach, weight, budget);
    if (best.error > budget)
        return 0;
    int good = 1, bad = 0;
    // The gap before is the likely answer: it and one step more are tried first, which in
    // steady motion settles the gap with two tries.
    guess = std::min(guess, room);
    if (guess > 1)
    {
        Gap gap = try_gap(full, previous, from, guess, reach, weight, budget);
        if (gap.error > budget)
            bad = guess;
        else
        {
            good = guess, best = gap;
            if (guess < room)
            {
                gap = try_gap(full, previous, from, guess + 1, reach, weight, budget);
                if (gap.error > budget)
                    bad = guess + 1;
                else
                    good = guess + 1, best = gap;
            }
        }
    }
    // Doubling until a gap fails or reaches the room, then halving between.
    for (int steps = 2 * good; bad == 0 && good < room;)
    {
        steps = std::min(steps, room);
        Gap gap = try_gap(full, previous, from, steps, reach, weight, budget);
        if (gap.error > budget)
        {
            bad = steps;
            break;
        }
        good = steps, best = gap;
        steps *= 2;
    }
    while (bad > good + 1)
    {
        const int mid = good + (bad - good) / 2;
        Gap gap = try_gap(full, previous, from, mid, reach, weight, budget);
        if (gap.error <= budget)
            good = mid, best = gap;
        else
            bad = mid;
    }
    return good;
}

// Keys chosen one gap at a time. Gaps of one or two steps add exactly 33 ms a step, so they
// keep a key that plays at a sample's time on one; a longer gap adds a millisecond more per
// three steps and moves every later key off the samples, and then even a gap of one step cuts
// the corner of the full bake's playback at the sample between. Where that leaves no gap
// within the budget, the keys since the last one on a sample are taken back and made again
// with gaps of at most two steps (of one step at worst, which costs nothing) up to the place
// that failed; long gaps are tried again after it. `short_only` keeps every gap short. With a
// `rival`, the choice gives up (and returns no keys) once it has clearly more keys than the
// rival up to the same place.
KeyChoice choose_greedily(const PlayedTrack& full, double reach, const double* weight, double budget,
                          int max_gap, bool short_only, const KeyChoice* rival = nullptr)
{
    // How far behind the rival a choice may fall before it gives up: a rollback may take a
    // few keys more for a while.
    constexpr size_t kBehind = 2;
    const int last = int(full.size()) - 1;
    const int step_ms = full.sample_ms(0);
    // A thread's own, reused: fresh pages for every bone would cost more than the choice.
    thread_local std::vector<Taken> taken;
    taken.clear();
    int short_until = short_only ? last : 0; // gaps stay short below this grid position
    // Short gaps hold for longer after each failed try of long ones in a row: busy motion
    // would otherwise be made twice over, a few keys at a time.
    int hold = 1;
    int from = 0;
    while (from < last)
    {
        const Previous previous =
            taken.empty() ? Previous{} : Previous{true, taken.back().gap.ms, taken.back().gap.pose};
        const bool short_gaps = from < short_until;
        int room = max_gap > 0 ? std::min(max_gap, last - from) : last - from;
        if (short_gaps)
            room = std::min(room, 2);
        Gap best;
        const bool on_sample = taken.empty() || taken.back().on_sample;
        const int guess = taken.empty() ? 1 : taken.back().steps;
        int steps = longest_gap(full, previous, on_sample, from, room, reach, weight, budget, guess, best);
        if (steps == 0 && !short_gaps)
        {
            // Back to the last key on a sample (or the start), short gaps up to here.
            while (!taken.empty() && !taken.back().on_sample)
                taken.pop_back();
            short_until = from + hold;
            hold = std::min(2 * hold, 1 << 10);
            from = taken.empty() ? 0 : taken.back().grid + taken.back().steps;
            continue;
        }
        if (steps == 0)
        {
            // One step from a key on a sample shows the very samples: nothing but rounding.
            steps = 1;
            best = try_gap(full, previous, from, 1, reach, weight, HUGE_VAL);
        }
        if (steps >= 8)
            hold = 1; // quiet motion: long gaps pay again
        taken.push_back({from, steps, best, best.ms % step_ms == 0});
        from += steps;
        if (rival && taken.size() > kBehind &&
            taken.size() - kBehind >
                size_t(std::lower_bound(rival->grid.begin(), rival->grid.end(), from) - rival->grid.begin()))
            return {};
    }
    KeyChoice choice;
    choice.grid.reserve(taken.size() + 1);
    choice.poses.reserve(taken.size() + 1);
    choice.ms.reserve(taken.size() + 1);
    for (const Taken& key : taken)
    {
        choice.grid.push_back(key.grid);
        choice.poses.push_back(key.gap.pose);
        choice.ms.push_back(key.gap.ms);
        choice.error = std::max(choice.error, key.gap.error);
    }
    // The last sample: one step after the key before it (or the only key of a single sample).
    const int last_ms = (taken.empty() ? 0 : taken.back().gap.ms) + played_gap_ms(1);
    choice.grid.push_back(last);
    choice.poses.push_back(full.played_full(last_ms));
    choice.ms.push_back(last_ms);
    return choice;
}

// True when the short gaps hold two steps for a while: the motion is quiet there, and a longer
// gap may fit. Where every other gap is one step, a long one would not.
bool has_quiet_run(const KeyChoice& choice)
{
    constexpr size_t kRun = 8; // gaps of two steps in a row: half a second of quiet motion
    size_t run = 0;
    for (size_t k = 1; k < choice.grid.size(); ++k)
    {
        run = choice.grid[k] - choice.grid[k - 1] == 2 ? run + 1 : 0;
        if (run >= kRun)
            return true;
    }
    return false;
}

} // namespace

KeyChoice choose_keys(const PlayedTrack& full, double reach, const std::vector<double>& budget, int max_gap,
                      KeyGaps gaps)
{
    // Errors are counted against each sample's own budget: an error of 1 spends it all. A
    // sample with no budget left takes no error but rounding.
    thread_local std::vector<double> weights;
    weights.resize(full.size());
    for (size_t j = 0; j < full.size(); ++j)
        weights[j] = budget[j] > 0 ? 1.0 / budget[j] : 1e300;
    const double* weight = weights.data();
    KeyChoice choice;
    if (gaps != KeyGaps::lighter)
        choice = choose_greedily(full, reach, weight, 1.0, max_gap, gaps == KeyGaps::short_only);
    else
    {
        // Short gaps throughout often keep fewer keys in busy motion, long ones across still
        // stretches: both are made (the short ones first, which cost little), and the lighter
        // wins.
        KeyChoice short_gaps = choose_greedily(full, reach, weight, 1.0, max_gap, true);
        KeyChoice mixed;
        if (has_quiet_run(short_gaps))
            mixed = choose_greedily(full, reach, weight, 1.0, max_gap, false, &short_gaps);
        choice = !mixed.grid.empty() && mixed.grid.size() <= short_gaps.grid.size() ? std::move(mixed)
                                                                                    : std::move(short_gaps);
    }
    // What the keys spend at every sample, as the engine plays them: the samples and the keys
    // both in time order, walked together.
    choice.errors.resize(full.size());
    size_t k = 0;
    for (size_t j = 0; j < full.size(); ++j)
    {
        const int at = full.sample_ms(j);
        while (k < choice.ms.size() && choice.ms[k] < at)
            ++k;
        if (k == 0 || k == choice.ms.size())
            choice.errors[j] = pose_error(choice.poses[k == 0 ? 0 : k - 1], full.sample(j), reach);
        else
            choice.errors[j] =
                blend_error(choice.poses[k - 1], choice.poses[k],
                            double(at - choice.ms[k - 1]) / double(choice.ms[k] - choice.ms[k - 1]),
                            full.sample(j), reach);
    }
    return choice;
}
