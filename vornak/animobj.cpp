#include "vornak/animobj.h"

#include "basic/chunkreader.h"
#include "platform/debugoutput.h"
#include "vornak/animbytes.h"

#include <cmath>
#include <cstdint>

namespace
{

constexpr std::uint32_t key_record_size = 36;

// Adds trunc(seconds * 1000) to a running time in milliseconds. The product is taken in
// single precision, as the file's float is. Returns false when the duration is not a number
// (it adds nothing) or the time would leave the int32 range (it stops at the range's end).
bool add_milliseconds(std::int32_t& time, float seconds)
{
    float product = seconds * 1000.0f;
    if (std::isnan(product))
        return false;
    // 2^31 is exact in a float; anything at or beyond it cannot be converted.
    constexpr float limit = 2147483648.0f;
    if (!(product > -limit && product < limit))
    {
        time = product < 0 ? INT32_MIN : INT32_MAX;
        return false;
    }
    std::int64_t total = std::int64_t{time} + static_cast<std::int64_t>(product);
    if (total > INT32_MAX || total < INT32_MIN)
    {
        time = total > 0 ? INT32_MAX : INT32_MIN;
        return false;
    }
    time = static_cast<std::int32_t>(total);
    return true;
}

} // namespace

AnimObj::~AnimObj()
{
    // Every object below and after this one is unhooked before it is deleted, so each delete
    // finds no links and nothing recurses. A left rotation (the first child moves up, taking
    // its parent as its next sibling) keeps every object reachable until its turn comes.
    AnimObj* chains[2] = {first_child_, next_sibling_};
    first_child_ = nullptr;
    next_sibling_ = nullptr;
    for (AnimObj* node : chains)
    {
        while (node)
        {
            if (AnimObj* child = node->first_child_)
            {
                node->first_child_ = child->next_sibling_;
                child->next_sibling_ = node;
                node = child;
            }
            else
            {
                AnimObj* next = node->next_sibling_;
                node->next_sibling_ = nullptr;
                delete node;
                node = next;
            }
        }
    }
}

AnimObj* AnimObj::last_child() const
{
    AnimObj* last = first_child_;
    while (last && last->next_sibling_)
        last = last->next_sibling_;
    return last;
}

void AnimObj::link_child(AnimObj* last, AnimObj* child)
{
    child->parent_ = this;
    if (last)
        last->next_sibling_ = child;
    else
        first_child_ = child;
}

void AnimObj::add_child(AnimObj* child)
{
    if (!child)
        return;
    if (child->parent_)
    {
        platform::output_debug_string("Yikes! Adding child to multiple parents in AnimObj!!");
        return;
    }
    // A parentless child may still be the root above this object: linking it would close a
    // loop that no destruction could finish. Only an object with children can be above this
    // one, so adding a fresh object costs no walk up the tree.
    bool loops = child == this;
    for (const AnimObj* above = parent_; above && !loops && child->first_child_; above = above->parent_)
        loops = above == child;
    if (loops)
    {
        platform::output_debug_string("AnimObj::add_child: the child is this object or one of its parents");
        return;
    }
    link_child(last_child(), child);
}

AnimObj* AnimObj::new_child()
{
    AnimObj* child = new AnimObj;
    if (!child)
        return nullptr;
    add_child(child);
    return child;
}

bool AnimObj::remove_child(AnimObj* node)
{
    if (!node)
        return false;
    // A walk over every object reachable from this one (children at any depth and the
    // following siblings with theirs), first child first, climbing back by the parent links,
    // so a deep tree costs no stack. In a tree exactly one link holds `node`, so the order
    // of the search does not change which link is cut.
    const AnimObj* top = parent_; // the parent of this object and of its following siblings
    AnimObj* at = this;
    while (at)
    {
        AnimObj** link = at->first_child_ == node    ? &at->first_child_
                         : at->next_sibling_ == node ? &at->next_sibling_
                                                     : nullptr;
        if (link)
        {
            *link = node->next_sibling_;
            node->next_sibling_ = nullptr;
            node->parent_ = nullptr;
            return true;
        }
        if (at->first_child_)
        {
            at = at->first_child_;
            continue;
        }
        while (at && !at->next_sibling_)
            at = at->parent_ == top ? nullptr : at->parent_;
        if (at)
            at = at->next_sibling_;
    }
    return false;
}

int AnimObj::read_keys(ChunkReader& reader, const std::uint8_t*& consumed_to)
{
    consumed_to = reader.data();
    // The first sub-chunk is the key list; its identifier is not examined.
    if (!reader.enter())
        return 1;
    const std::uint8_t* payload = reader.data();
    std::uint32_t size = reader.data_size();
    consumed_to = payload + size;
    int status = 0;
    std::int32_t count = size >= 4 ? anim_bytes::get_i32(payload) : -1;
    std::int32_t time = 0;
    if (!anim_bytes::count_fits(count, size, key_record_size) || keys_.reserve(keys_.count() + count) != 0)
    {
        status = 1;
    }
    else
    {
        for (std::int32_t k = 0; k < count; ++k)
        {
            const std::uint8_t* record = payload + 4 + std::size_t(k) * key_record_size;
            if (!add_milliseconds(time, anim_bytes::get_f32(record)))
                status = 1;
            AnimKey key;
            key.time = time;
            for (int i = 0; i < 4; ++i)
            {
                key.rotation[i] = anim_bytes::get_f32(record + 4 + 4 * i);
                key.translation[i] = anim_bytes::get_f32(record + 20 + 4 * i);
            }
            key.presence = AnimKey::from_file;
            keys_.add(key);
        }
    }
    duration_ = static_cast<float>(time);
    reader.leave();
    return status;
}

int AnimObj::read(ChunkReader& reader)
{
    // The walk over the child bone chunks is a loop, not a recursion: the reader keeps the
    // chunk positions, `bone` follows the parent links, and `last` is the last child read
    // under `bone`, so appending costs nothing. `consumed_to` is where the next sub-chunk of
    // the current bone chunk should start; when the reader finds none there but the chunk
    // goes on, it refused a sub-chunk that does not fit.
    const std::uint8_t* consumed_to = nullptr;
    int status = read_keys(reader, consumed_to);
    AnimObj* bone = this;
    AnimObj* last = last_child();
    for (;;)
    {
        const std::uint8_t* end = reader.data() + reader.data_size();
        if (reader.enter())
        {
            AnimObj* child = new AnimObj;
            if (!child)
            {
                // Out of memory: this child bone chunk is skipped.
                status = 1;
                consumed_to = reader.data() + reader.data_size();
                reader.leave();
                continue;
            }
            bone->link_child(last, child);
            bone = child;
            last = nullptr;
            status |= child->read_keys(reader, consumed_to);
            continue;
        }
        if (consumed_to != end)
            status = 1;
        if (bone == this)
            break;
        reader.leave();
        consumed_to = end;
        last = bone;
        bone = bone->parent_;
    }
    return status;
}
