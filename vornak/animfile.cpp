/*
 * Reads one animation file in two passes: first into flat arrays of trees, bones and keys, noting
 * problems on the way, then through the engine's own object reader, so that each tree holds both
 * views. A tree names its run of bones, and a bone its run of keys, by first index and count, so
 * entries are appended in walk order and stay in place until the next read. File order alone pairs
 * the trees of the two passes. The block and the chunk tree are borrowed for the length of `read`,
 * and the private readers work only inside it.
 */
#include "vornak/animfile.h"

#include "basic/chunkreader.h"
#include "vornak/animbytes.h"
#include "vornak/animobj.h"
#include "vornak/bonetreewalk.h"
#include "vornak/chunktree.h"

#include <cmath>

namespace
{

constexpr std::uint16_t root_chunk = 0;
constexpr std::uint16_t mesh_chunk = 1;
constexpr std::uint16_t mesh_bone_chunk = 6;
constexpr std::uint16_t key_list_chunk = 7;
constexpr std::uint16_t bone_chunk = 8;
constexpr std::uint16_t box_chunk = 10;
constexpr std::uint32_t key_record_size = 36;
constexpr std::uint32_t box_record_size = 24;

// These two hold further chunks; the key lists and boxes hold records, which must not be parsed as
// chunks.
bool is_anim_container(std::uint16_t id)
{
    return id == root_chunk || id == bone_chunk;
}

} // namespace

AnimFile::~AnimFile()
{
    release_trees();
}

void AnimFile::release_trees()
{
    // The array holds plain pointers, so the engine trees are deleted before their entries go.
    for (int i = 0; i < trees_.count(); ++i)
        delete trees_.at(i).engine;
    trees_.clear();
}

// Root key times 500, 1000 and 1500 give 1500 when looping and 1000 for one-shot. A last time of 0
// gives 0 either way.
std::int32_t AnimFile::engine_duration(int tree, bool looping) const
{
    const AnimObj* root = trees_.at(tree).engine;
    if (!root)
        return 0;
    const int n = root->keys().count();
    if (n == 0)
        return 0;
    std::int32_t length = root->keys().at(n - 1).time;
    if (!looping && length != 0)
        length = n >= 2 ? root->keys().at(n - 2).time : 0;
    return length;
}

AnimFile::Status AnimFile::read(const void* block, std::uint32_t size)
{
    // An object can be read into again: the earlier results go first, whatever the new block turns
    // out to be.
    release_trees();
    problems_.clear();
    bones_.clear();
    keys_.clear();
    box_count_ = 0;
    block_ = static_cast<const std::uint8_t*>(block);
    size_ = size;
    ChunkTree chunks;
    chunks_ = &chunks;
    Status status = read_whole;
    bool wrong_type = false;
    if (build_file_tree(chunks, block_, size, &is_anim_container, root_chunk, problems_) != 0)
        status = unreadable;
    else
    {
        for (int node = chunks.at(0).first_child; node >= 0; node = chunks.at(node).next_sibling)
        {
            const ChunkNode& chunk = chunks.at(node);
            if (chunk.id == bone_chunk)
                read_tree(node);
            else if (chunk.id == box_chunk)
                read_boxes(node);
            else if (chunk.id == mesh_chunk || chunk.id == mesh_bone_chunk)
                wrong_type = true;
            else
                problems_.add(chunk.offset, chunk.id, "chunk %u does not belong in an animation file's root",
                              chunk.id);
        }
        // Decided after the loop, so trees read beside a mesh chunk stay listed, but the engine
        // pass is skipped and their `engine` stays null.
        if (wrong_type)
        {
            problems_.add(0, root_chunk, "holds the mesh file's chunks 1 or 6: not an animation file");
            status = unreadable;
        }
    }
    chunks_ = nullptr;

    // The engine's own reading of every tree: the k-th chunk 8 of the root, found by the same
    // chunk reader and the same fit rule as above, so it is the k-th tree read there.
    ChunkReader reader;
    if (status != unreadable && reader.open(block_, size) == 0)
    {
        int tree = 0;
        while (reader.enter())
        {
            if (reader.id() == bone_chunk && tree < trees_.count())
            {
                AnimObj* root = new AnimObj;
                if (root)
                    root->read(reader);
                // The index advances even when the allocation gave null, so later trees still meet
                // their own entries.
                trees_.at(tree++).engine = root;
            }
            reader.leave();
        }
    }
    block_ = nullptr;
    // Findings only lower a whole read; an unreadable file keeps that status.
    if (status == read_whole && problems_.count() > 0)
        status = has_problems;
    return status;
}

void AnimFile::read_tree(int node)
{
    AnimFileTree tree;
    tree.first_bone = bones_.count();
    const BoneChunkShape shape{bone_chunk, key_list_chunk, "key list", "keys"};
    // `parent` indexes `bones_`, so a bone has to be added before its children are visited; the
    // index returned here is its place.
    walk_bone_tree(*chunks_, node, shape, problems_, [&](const ChunkNode& chunk, std::int32_t parent, int keys) {
        AnimFileBone bone;
        bone.offset = chunk.offset;
        bone.parent = parent;
        bone.depth = parent < 0 ? 0 : bones_.at(parent).depth + 1;
        // Taken before `read_keys` appends, so the bone's keys are the unbroken run from here.
        bone.first_key = keys_.count();
        if (keys >= 0)
            read_keys(keys, bone);
        const std::int32_t index = bones_.add(bone);
        if (index >= 0)
            ++tree.bone_count;
        return index;
    });
    trees_.add(tree);
}

void AnimFile::read_keys(int node, AnimFileBone& bone)
{
    const ChunkNode& chunk = chunks_->at(node);
    const std::uint8_t* payload = block_ + chunk.payload_offset();
    // Two keys need a payload of exactly 4 + 2 * 36 = 76 bytes. On a mismatch no key is stored and
    // the bone keeps a count of 0.
    std::int32_t count = exact_count(payload, chunk.payload_size(), key_record_size);
    if (count < 0)
    {
        problems_.add(chunk.payload_offset(), chunk.id,
                      "key list: count %d does not match the %u bytes after it (36 bytes a key)",
                      chunk.payload_size() >= 4 ? anim_bytes::get_i32(payload) : -1,
                      chunk.payload_size() >= 4 ? chunk.payload_size() - 4 : 0);
        return;
    }
    // Room for the whole list comes first, so the bone gets either all its keys or none.
    if (keys_.reserve(keys_.count() + count) != 0)
        return;
    int not_finite = 0, negative = 0, not_unit = 0, fourth = 0;
    std::uint32_t first_bad = 0;
    // The four kinds of finding share one offset, that of the first finding of any kind, so the
    // sum is tested before the counter moves.
    auto note = [&](int& counter, std::uint32_t at)
    {
        if (not_finite + negative + not_unit + fourth == 0)
            first_bad = at;
        ++counter;
    };
    for (std::int32_t k = 0; k < count; ++k)
    {
        const std::uint8_t* record = payload + 4 + std::size_t(k) * key_record_size;
        const std::uint32_t at = chunk.payload_offset() + 4 + static_cast<std::uint32_t>(k) * key_record_size;
        AnimFileKey key;
        key.duration = anim_bytes::get_f32(record);
        bool finite = std::isfinite(key.duration);
        double length_squared = 0;
        // Squares are summed in double, which no finite float can overflow and which keeps
        // rounding far below the tolerance.
        for (int i = 0; i < 4; ++i)
        {
            key.rotation[i] = anim_bytes::get_f32(record + 4 + 4 * i);
            finite = finite && std::isfinite(key.rotation[i]);
            length_squared += double(key.rotation[i]) * key.rotation[i];
        }
        for (int i = 0; i < 3; ++i)
        {
            key.translation[i] = anim_bytes::get_f32(record + 20 + 4 * i);
            finite = finite && std::isfinite(key.translation[i]);
        }
        // A key counts under at most one of these three. The finite test leads because comparisons
        // with NaN are false and would let such a key through the other two.
        if (!finite || !std::isfinite(anim_bytes::get_f32(record + 32)))
            note(not_finite, at);
        else if (key.duration < 0)
            note(negative, at);
        else if (std::fabs(std::sqrt(length_squared) - 1.0) > unit_tolerance)
            note(not_unit, at);
        // Compared as bits, so identical NaNs match while 0 and -0 differ. This check is separate
        // from the chain above, so one key can be counted in both.
        if (anim_bytes::get_u32(record + 32) != anim_bytes::get_u32(record + 4))
            note(fourth, at + 32);
        // Keys with findings are stored as well, which keeps key indices in step with the file's
        // records.
        keys_.add(key);
    }
    bone.key_count = count;
    if (not_finite)
        problems_.add(first_bad, chunk.id, "key list: %d keys hold a float that is not finite", not_finite);
    if (negative)
        problems_.add(first_bad, chunk.id, "key list: %d keys have a negative duration", negative);
    if (not_unit)
        problems_.add(first_bad, chunk.id, "key list: %d keys have a rotation whose length is not 1",
                      not_unit);
    if (fourth)
        problems_.add(first_bad, chunk.id,
                      "key list: %d keys have a fourth translation float other than the "
                      "rotation's x",
                      fourth);
}

// Boxes are checked and counted, but their values are not kept.
void AnimFile::read_boxes(int node)
{
    const ChunkNode& chunk = chunks_->at(node);
    const std::uint8_t* payload = block_ + chunk.payload_offset();
    std::int32_t count = exact_count(payload, chunk.payload_size(), box_record_size);
    if (count < 0)
    {
        problems_.add(chunk.payload_offset(), chunk.id,
                      "boxes: count %d does not match the %u bytes after it (24 bytes a box)",
                      chunk.payload_size() >= 4 ? anim_bytes::get_i32(payload) : -1,
                      chunk.payload_size() >= 4 ? chunk.payload_size() - 4 : 0);
        return;
    }
    int not_finite = 0;
    // Six floats a box: for two boxes, i runs to 11 and the last float ends at byte 4 + 48 = 52,
    // the payload's end.
    for (std::uint32_t i = 0; i < 6 * static_cast<std::uint32_t>(count); ++i)
        not_finite += !std::isfinite(anim_bytes::get_f32(payload + 4 + 4 * i));
    if (not_finite)
        problems_.add(chunk.payload_offset() + 4, chunk.id, "boxes: %d floats not finite", not_finite);
    // Adds up over all box chunks of the root, boxes with non-finite floats included.
    box_count_ += count;
}
