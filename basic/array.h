#pragma once
// Array: a growable array for values and for element types with constructors (points,
// pointers, small records). Every slot is default-constructed when its storage is made and
// destroyed when the storage goes; on growth the elements move bitwise, so an element's
// destructor must own nothing (elements that own memory go into an ObjectArray).
#include "basic/arraycore.h"

template <class T> class Array : public ArrayCore<T, ArrayKind::plain>
{
public:
    constexpr Array() = default;

    // Stores `value` at the end, growing when full; returns its index, or -1 (reported)
    // when the array is full and cannot grow.
    int add(const T& value)
    {
        int index = this->append_slot();
        if (index >= 0)
            this->data()[index] = value;
        return index;
    }

    // Removes the first element equal to `value`, keeping the order; returns the new count
    // (unchanged when absent).
    int remove(const T& value) { return this->remove_value(value); }

    // Copies the other array's elements bitwise. Returns 0, or 1 when the room cannot be made.
    int assign(const Array& other) { return this->assign_bitwise(other); }
    Array& operator=(const Array& other)
    {
        assign(other);
        return *this;
    }
};
