#pragma once
// ObjectArray: a growable array for elements that own resources (Strings, arrays of
// arrays). Slots are default-constructed when the storage is made, elements move by
// assignment on growth, and every slot is destroyed when the storage goes.
#include "basic/arraycore.h"

template <class T> class ObjectArray : public ArrayCore<T, ArrayKind::object>
{
public:
    constexpr ObjectArray() = default;

    // Assigns `value` to a new slot at the end; its index, or -1 (reported) when full.
    int add(const T& value)
    {
        int index = this->append_slot();
        if (index >= 0)
            this->data()[index] = value;
        return index;
    }

    // Counts in one more slot and returns its index (the caller fills it through `at`); the
    // slot keeps what it held: a default element, or what was left there before a reset.
    int add() { return this->append_slot(); }
};
