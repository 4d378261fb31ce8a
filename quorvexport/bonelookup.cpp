/*
 * Maps the address of a bone record, or of its node, to the bone's index: build sorts the pairs
 * once, and find binary-searches them.
 */
#include "quorvexport/bonelookup.h"

#include <algorithm>

int BoneLookup::build(const Array<BoneRecord*>& bones, Key key)
{
    const int count = bones.count();
    entries_.reset();
    if (entries_.reserve(count) != 0)
        return 1;
    for (int i = 0; i < count; ++i)
    {
        const BoneRecord* bone = bones.data()[i];
        const void* k = key == Key::record ? static_cast<const void*>(bone)
                                           : static_cast<const void*>(bone ? bone->node : nullptr);
        // A skipped null still uses up its index, so bones {A, null, B} give entries 0 and 2.
        if (k)
            entries_.add({reinterpret_cast<uintptr_t>(k), i});
    }
    // Ties by index, so among equal keys the first bone in `bones` comes first.
    std::sort(entries_.data(), entries_.data() + entries_.count(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    return 0;
}

int BoneLookup::find(const void* key) const
{
    if (!key)
        return -1;
    const uintptr_t k = reinterpret_cast<uintptr_t>(key);
    const Entry* begin = entries_.data();
    const Entry* end = begin + entries_.count();
    // Stops at the first entry not below k, so a node shared by bones 1 and 3 gives 1; an absent
    // key stops at a larger one or the end.
    const Entry* at = std::lower_bound(begin, end, k, [](const Entry& e, uintptr_t v) { return e.key < v; });
    return at != end && at->key == k ? at->index : -1;
}
