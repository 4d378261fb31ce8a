#pragma once
// SimpleArray: a growable array of plain values (16-bit indices, integers) in raw memory;
// elements are never constructed or destroyed, and move bitwise. New slots read as zero.
#include "basic/arraycore.h"

#include <type_traits>

template <class T> class SimpleArray : public ArrayCore<T, ArrayKind::simple>
{
    static_assert(std::is_trivially_copyable_v<T>, "SimpleArray holds plain values only");

public:
    constexpr SimpleArray() = default;

    int add(const T& value)
    {
        int index = this->append_slot();
        if (index >= 0)
            this->data()[index] = value;
        return index;
    }

    int remove(const T& value) { return this->remove_value(value); }
    int assign(const SimpleArray& other) { return this->assign_bitwise(other); }
};
