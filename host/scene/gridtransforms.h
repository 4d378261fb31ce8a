#pragma once
// World transforms held by grid step (scenenode.h): room for a fixed number of steps, taken
// at once and not touched until a step is filled, and a flag per step saying which hold a
// value. A range whose bones are asked for at its two ends only fills two steps and touches
// little more than their pages.
#include "hostsdk/matrix3.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

class GridTransforms
{
public:
    // Room for steps 0 to count - 1, none filled; what was held is dropped. Returns false (and
    // holds nothing) when there is no memory for it.
    bool make_room(size_t count)
    {
        release();
        slots_.reset(new (std::nothrow) unsigned char[count * sizeof(Matrix3)]);
        known_.reset(new (std::nothrow) bool[count]());
        if (!slots_ || !known_)
        {
            release();
            return false;
        }
        room_ = count;
        return true;
    }
    void release()
    {
        slots_.reset();
        known_.reset();
        room_ = 0;
    }
    size_t room() const { return room_; }

    // The value held at step, or false when step holds none (or lies past the room).
    bool find(size_t step, Matrix3& value) const
    {
        if (step >= room_ || !known_[step])
            return false;
        std::memcpy(static_cast<void*>(&value), slot(step), sizeof(Matrix3));
        return true;
    }
    // Holds value at step; step must be inside the room.
    void put(size_t step, const Matrix3& value)
    {
        write(step, value);
        known_[step] = true;
    }
    // A step's slot without its flag: a fill writes a part-made value here, reads it back, and
    // marks the step once it holds the world transform.
    void write(size_t step, const Matrix3& value) { std::memcpy(slot(step), &value, sizeof(Matrix3)); }
    Matrix3 read(size_t step) const
    {
        Matrix3 value;
        std::memcpy(static_cast<void*>(&value), slot(step), sizeof(Matrix3));
        return value;
    }
    void mark(size_t step) { known_[step] = true; }

private:
    static_assert(std::is_trivially_copyable_v<Matrix3>, "held as raw bytes");
    unsigned char* slot(size_t step) const { return slots_.get() + step * sizeof(Matrix3); }

    std::unique_ptr<unsigned char[]> slots_;
    std::unique_ptr<bool[]> known_;
    size_t room_ = 0;
};
