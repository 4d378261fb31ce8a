/*
 * Stores keyed animation values and answers what a part's value is at a given time. add_key keeps
 * the key times increasing, and value_at relies on that order to find the keys on either side of a
 * time and blend them. The search, first_key_from, writes hint_ even though it is const, so two
 * threads must not query one controller at once.
 */
#include "host/scene/scenecontrol.h"

#include <algorithm>

namespace
{

Point3 interpolate(const Point3& a, const Point3& b, double f)
{
    return {float(a.x + (double(b.x) - a.x) * f), float(a.y + (double(b.y) - a.y) * f),
            float(a.z + (double(b.z) - a.z) * f)};
}

Quat interpolate(const Quat& a, const Quat& b, double f)
{
    return Slerp(a, b, float(f));
}

} // namespace

template <class Value, unsigned int KeyKind>
void KeyController<Value, KeyKind>::add_key(TimeValue time, const Value& value)
{
    // A bake adds its keys in time order: each goes at the end.
    if (keys_.empty() || keys_.back().time < time)
    {
        keys_.push_back(Key{time, value});
        return;
    }
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time,
                               [](const Key& key, TimeValue t) { return key.time < t; });
    if (at != keys_.end() && at->time == time)
        at->value = value;
    else
        keys_.insert(at, Key{time, value});
}

template <class Value, unsigned int KeyKind>
size_t KeyController<Value, KeyKind>::first_key_from(TimeValue time) const
{
    // The last answer, or the one after it: the next time asked usually lands there.
    const size_t n = keys_.size();
    // hint_ is only a guess, tested against the neighbouring keys, so an insert may leave it
    // stale. With keys at 0, 160 and 320 and hint_ 1, time 200 fails at index 1 and is answered by
    // index 2.
    for (size_t at = hint_; at < n && at <= hint_ + 1; ++at)
        if (keys_[at].time >= time && (at == 0 || keys_[at - 1].time < time))
            return hint_ = at;
    hint_ = size_t(std::lower_bound(keys_.begin(), keys_.end(), time,
                                    [](const Key& key, TimeValue t) { return key.time < t; }) -
                   keys_.begin());
    return hint_;
}

template <class Value, unsigned int KeyKind>
Value KeyController<Value, KeyKind>::value_at(TimeValue time, const Value& rest) const
{
    if (keys_.empty())
        return rest;
    if (time <= keys_.front().time)
        return keys_.front().value;
    // Together with the test above this also settles a single key.
    if (time >= keys_.back().time)
        return keys_.back().value;
    // Here the first key is before time and the last after it, so at is inside.
    const size_t at = first_key_from(time);
    if (keys_[at].time == time)
        return keys_[at].value;
    const Key& previous = keys_[at - 1];
    const Key& next = keys_[at];
    // The divisor is positive because previous.time < time < next.time. Keys at 160 and 320 give
    // 40 / 160 = 0.25 for time 200.
    const double f = (double(time) - previous.time) / (double(next.time) - previous.time);
    return interpolate(previous.value, next.value, f);
}

// The member templates are defined only in this file, so a new kind of controller needs its
// instantiation here.
template class KeyController<Point3, KEYAT_POSITION>;
template class KeyController<Quat, KEYAT_ROTATION>;
template class KeyController<Point3, KEYAT_SCALE>;

TransformController::TransformController()
    : position_(std::make_unique<PositionController>()), rotation_(std::make_unique<RotationController>()),
      scale_(std::make_unique<ScaleController>())
{
}

int TransformController::IsKeyAtTime(TimeValue t, unsigned int flags)
{
    return (position_ && position_->IsKeyAtTime(t, flags)) ||
           (rotation_ && rotation_->IsKeyAtTime(t, flags)) || (scale_ && scale_->IsKeyAtTime(t, flags));
}
