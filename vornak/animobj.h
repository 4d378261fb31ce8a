#pragma once
// AnimObj: one bone of an animation, with its keys, as the engine holds a bone tree read from
// an animation file. Each object owns its first child and its next sibling, so a root owns
// its whole tree; the parent link does not own.
//
// A bone chunk (identifier 8) of the animation file, as `read` consumes it:
//
//   chunk 8  bone       no payload; sub-chunks: one chunk 7, then one chunk 8 per child
//   chunk 7  key list   int32 count, then count records of 36 bytes:
//     offset  0  float32     duration: seconds from this key to the next one
//     offset  4  4 x float32 rotation quaternion x, y, z, w
//     offset 20  4 x float32 translation x, y, z and a fourth value (only x, y, z are used)
//
// Key k is given the time T_k = sum over j <= k of trunc(duration_j * 1000) in milliseconds,
// truncated per key: durations 0.5, 0.25, 0.0333333 read as 500, 750 and 783. Since each
// duration is the time to the next sample, key k carries the time of sample k + 1, and the
// last key the whole sampled length plus one step.
#include "basic/alloc.h"
#include "basic/array.h"
#include "vornak/animkey.h"

#include <cstdint>

class ChunkReader;

class AnimObj : public Allocated
{
public:
    // An empty object: no keys, duration 0, no links, user flag 0.
    AnimObj() = default;
    // Destroys the first child and the next sibling with everything hanging below and after
    // them, without recursion, so neither a long sibling chain nor a deep tree can exhaust the
    // stack.
    virtual ~AnimObj();
    AnimObj(const AnimObj&) = delete;
    AnimObj& operator=(const AnimObj&) = delete;

    // Appends `child` at the end of this object's child chain and makes this its parent. Null
    // does nothing. A child that already has a parent is refused with the debugger line
    // "Yikes! Adding child to multiple parents in AnimObj!!"; a child that is this object or
    // one of its ancestors is refused too (the tree would become a cycle).
    void add_child(AnimObj* child);

    // A new empty object added with `add_child`; null when memory runs out.
    AnimObj* new_child();

    // Unlinks `node` from the links reachable from this object (its children and its
    // following siblings, at any depth). True when found. The node keeps its own children,
    // loses its next sibling and parent, and is not destroyed: the caller now owns it.
    bool remove_child(AnimObj* node);

    // Fills this object (and new children for the child bone chunks) from the bone chunk the
    // reader is positioned on, and leaves the reader positioned on it again. Never reads
    // outside the chunk. Returns 0, or 1 when the chunk broke the layout above or memory ran
    // out; what could be read is kept:
    //   - no key list, or a key count that is negative or does not fit the key list's payload:
    //     this bone gets no keys (its children are still read);
    //   - a sub-chunk whose size does not fit the bone chunk: it and what follows it in that
    //     bone chunk are skipped (the chunk reader refuses it);
    //   - a duration that is not a number adds nothing to the key times, and times that would
    //     leave the int32 range stop at its end.
    int read(ChunkReader& reader);

    float duration() const { return duration_; }
    Array<AnimKey>& keys() { return keys_; }
    const Array<AnimKey>& keys() const { return keys_; }
    AnimObj* first_child() const { return first_child_; }
    AnimObj* next_sibling() const { return next_sibling_; }
    AnimObj* parent() const { return parent_; }
    std::int32_t user_flag() const { return user_flag_; }
    void set_user_flag(std::int32_t flag) { user_flag_ = flag; }

private:
    int read_keys(ChunkReader& reader, const std::uint8_t*& consumed_to);
    AnimObj* last_child() const;
    void link_child(AnimObj* last, AnimObj* child);

    float duration_ = 0; // milliseconds: the time of the last key as read
    Array<AnimKey> keys_;
    AnimObj* first_child_ = nullptr;
    AnimObj* next_sibling_ = nullptr;
    AnimObj* parent_ = nullptr;
    std::int32_t user_flag_ = 0;
};
