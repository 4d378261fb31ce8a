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
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time,
                               [](const Key& key, TimeValue t) { return key.time < t; });
    if (at != keys_.end() && at->time == time)
        at->value = value;
    else
        keys_.insert(at, Key{time, value});
}

template <class Value, unsigned int KeyKind>
bool KeyController<Value, KeyKind>::has_key_at(TimeValue time) const
{
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time,
                               [](const Key& key, TimeValue t) { return key.time < t; });
    return at != keys_.end() && at->time == time;
}

template <class Value, unsigned int KeyKind>
Value KeyController<Value, KeyKind>::value_at(TimeValue time, const Value& rest) const
{
    if (keys_.empty())
        return rest;
    if (time <= keys_.front().time)
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // The first key after time; the one before it is at or before time.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](TimeValue t, const Key& key) { return t < key.time; });
    auto previous = next - 1;
    if (previous->time == time)
        return previous->value;
    const double f = (double(time) - previous->time) / (double(next->time) - previous->time);
    return interpolate(previous->value, next->value, f);
}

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
