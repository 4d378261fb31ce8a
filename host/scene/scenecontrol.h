#pragma once
// Transform controllers of the scene model: a position/rotation/scale controller with one
// keyed sub-controller per part.
//
// A sub-controller holds keys at tick times in increasing order. Between keys it
// interpolates (position and scale linearly, rotation by slerp along the shorter arc); before
// the first key it holds the first value and after the last key the last value. A
// sub-controller without keys yields the node's rest value for its part.
//
// The exporter asks for one time after another in increasing order, so each sub-controller
// remembers where its last answer was found and looks there first; a search from scratch
// gives the same answer, only later.
#include "hostsdk/control.h"
#include "hostsdk/point3.h"
#include "hostsdk/quat.h"

#include <memory>
#include <vector>

template <class Value> struct ControllerKey
{
    TimeValue time;
    Value value;
};

template <class Value, unsigned int KeyKind> class KeyController final : public Control
{
public:
    using Key = ControllerKey<Value>;

    // Adds a key, keeping the keys in time order; a key at the same time is replaced.
    void add_key(TimeValue time, const Value& value);
    // Room for this many keys in all, for a caller that knows how many it will add.
    void reserve_keys(size_t count) { keys_.reserve(count); }
    // Replaces every key; `keys` are in increasing time order, no two at one time.
    void set_keys(std::vector<Key> keys)
    {
        keys_ = std::move(keys);
        hint_ = 0;
    }
    const std::vector<Key>& keys() const { return keys_; }
    // Asked at every grid time for every part of every bone, mostly of parts without keys or
    // between two keys the last answer found: those answers come without a call.
    bool has_key_at(TimeValue time) const
    {
        const size_t n = keys_.size();
        if (n == 0)
            return false;
        if (hint_ < n && keys_[hint_].time > time && (hint_ == 0 || keys_[hint_ - 1].time < time))
            return false;
        const size_t at = first_key_from(time);
        return at < n && keys_[at].time == time;
    }
    // The value at time, or rest when there are no keys.
    Value value_at(TimeValue time, const Value& rest) const;

    Control* GetPositionController() override { return nullptr; }
    Control* GetRotationController() override { return nullptr; }
    Control* GetScaleController() override { return nullptr; }
    int IsKeyAtTime(TimeValue t, unsigned int flags) override { return (flags & KeyKind) && has_key_at(t); }

private:
    // The index of the first key at or after time (keys_.size() when there is none).
    size_t first_key_from(TimeValue time) const;

    std::vector<Key> keys_;
    mutable size_t hint_ = 0; // where the last search ended
};

using PositionController = KeyController<Point3, KEYAT_POSITION>;
using RotationController = KeyController<Quat, KEYAT_ROTATION>;
using ScaleController = KeyController<Point3, KEYAT_SCALE>;

extern template class KeyController<Point3, KEYAT_POSITION>;
extern template class KeyController<Quat, KEYAT_ROTATION>;
extern template class KeyController<Point3, KEYAT_SCALE>;

class TransformController final : public Control
{
public:
    // With all three sub-controllers (no keys yet), as the host gives every new node.
    TransformController();

    PositionController* position() { return position_.get(); }
    RotationController* rotation() { return rotation_.get(); }
    ScaleController* scale() { return scale_.get(); }
    const PositionController* position() const { return position_.get(); }
    const RotationController* rotation() const { return rotation_.get(); }
    const ScaleController* scale() const { return scale_.get(); }
    // Null removes the sub-controller (a node "missing" that part).
    void set_position(std::unique_ptr<PositionController> c) { position_ = std::move(c); }
    void set_rotation(std::unique_ptr<RotationController> c) { rotation_ = std::move(c); }
    void set_scale(std::unique_ptr<ScaleController> c) { scale_ = std::move(c); }

    Control* GetPositionController() override { return position_.get(); }
    Control* GetRotationController() override { return rotation_.get(); }
    Control* GetScaleController() override { return scale_.get(); }
    // True when a sub-controller of a kind flags asks for has a key at t.
    int IsKeyAtTime(TimeValue t, unsigned int flags) override;

private:
    std::unique_ptr<PositionController> position_;
    std::unique_ptr<RotationController> rotation_;
    std::unique_ptr<ScaleController> scale_;
};
