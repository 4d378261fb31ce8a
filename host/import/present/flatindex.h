#pragma once
// Keys numbered in the order they are first seen, in one open-addressed table: a welder meets
// every corner of a mesh, and a node-based map made an allocation for every new one.
#include <cstddef>
#include <vector>

template <class Key, class Hash> class FlatIndex
{
public:
    // The number the key was given, or `next` for a key not seen before (which then has it).
    unsigned find_or_add(const Key& key, unsigned next)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        for (size_t at = Hash()(key) & mask;; at = (at + 1) & mask)
        {
            Slot& slot = slots_[at];
            if (slot.value == empty)
            {
                slot = {key, next};
                ++used_;
                return next;
            }
            if (slot.key == key)
                return slot.value;
        }
    }

    // Asks the processor to fetch the key's first slot: a welder knows its next keys ahead,
    // and a large table's lookups otherwise wait for memory one by one. Changes nothing.
    void prefetch(const Key& key) const
    {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[Hash()(key) & (slots_.size() - 1)]);
    }

    // Room for this many keys without growing, made at once (not by doubling, which would
    // touch every smaller table on the way).
    void reserve(size_t keys)
    {
        size_t slots = slots_.empty() ? 64 : slots_.size();
        while (2 * keys > slots)
            slots *= 2;
        if (slots > slots_.size())
            rehash(slots);
    }

    // Forgets every key, and the room: the next keys may be far fewer.
    void clear()
    {
        slots_.clear();
        used_ = 0;
    }

private:
    static constexpr unsigned empty = ~0u;
    struct Slot
    {
        Key key{};
        unsigned value = empty;
    };

    void grow() { rehash(slots_.empty() ? 64 : 2 * slots_.size()); }

    void rehash(size_t slots)
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(slots, Slot{});
        used_ = 0;
        for (const Slot& slot : old)
            if (slot.value != empty)
                find_or_add(slot.key, slot.value);
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
};
