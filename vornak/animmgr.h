#pragma once
// AnimManager: the engine's registry of animation files. Each registered animation has a
// slot; loading a slot maps its file, reads the first bone tree into an AnimObj tree, keeps
// the boxes the file carries, and derives the animation's length.
//
// The animation file is one chunk tree (framing of basic/chunkstream.h):
//
//   chunk 0   file root   no payload; sub-chunks: one chunk 8 per exported mesh with a bone
//                         tree (only the first is used), and any chunks 10
//   chunk 8   bone tree   see vornak/animobj.h
//   chunk 10  boxes       int32 count, then count records of 24 bytes:
//     offset  0  3 x float32  position x, y, z
//     offset 12  3 x float32  size along x, y, z
//
// Loading walks the chunks once, one dispatch step at a time: a chunk 0 enters its next
// sub-chunk (none left: the walk ends), a chunk 8 or 10 is read and left, and a chunk of any
// other identifier ends the walk as invalid, as does a walk still going after 1000 steps
// (the step that finds no further sub-chunk counts, so 500 chunks under the root are too
// many). An invalid file raises "<name>Invalid Animation File" through the run-time reporter
// once per process; whatever was read before stays in the slot.
#include "basic/alloc.h"
#include "basic/array.h"
#include "basic/objectarray.h"
#include "basic/simplearray.h"
#include "basic/str.h"

#include <cstdint>

class AnimObj;

// A box of a chunk 10, with the radius of the sphere around it: the length of half its size.
struct AnimBox : public Allocated
{
    float position[3];
    float size[3];
    float radius;
};

class AnimManager : public Allocated
{
public:
    // Steps of the chunk walk after which a file counts as invalid.
    static constexpr int step_limit = 1000;
    // The length given to an animation whose file gave no bone tree.
    static constexpr std::int32_t no_tree_duration = 200;

    AnimManager() = default;
    // Destroys every tree and every box.
    ~AnimManager();
    AnimManager(const AnimManager&) = delete;
    AnimManager& operator=(const AnimManager&) = delete;

    // Appends a slot for the file `name` (any non-zero `looping` counts as set) with no tree,
    // duration 0 and slice count 0; returns its number, or -1 when memory runs out (no array
    // changes then).
    int add_animation(const String& name, int looping);

    // Queues `slot` for `load_requested`.
    void request_load(int slot);

    // Loads the oldest min(max, queued) requests in queue order and takes them off the queue.
    void load_requested(int max);

    // Loads the slot's file: maps it with MappedFile and reads it with `load_block`. Nothing
    // happens for a slot that does not exist or whose name is empty (already loaded). A file
    // that cannot be opened writes "<name> animation was not found.\n" to the debugger output
    // and leaves the slot with no tree. Returns 0 when the slot needed no load or its file was
    // read whole, 1 when the file was missing or invalid.
    int load(int slot);

    // Loads the slot from the `size` bytes at `block` as if they were its file: the same
    // checks, walk, messages and result as `load`, without the mapping. Never reads outside
    // the block, whatever its sizes and counts say.
    int load_block(int slot, const void* block, std::uint32_t size);

    // The animation's length in milliseconds, and (duration * 3 + 3) / 200 in unsigned
    // arithmetic (wide enough not to wrap for lengths past 16.5 days; 0 for a negative
    // length); 0 until loaded, and for a slot that does not exist. Without a tree the
    // length is 200. With one, it is the time of the root's last key; a slot that does not
    // loop drops the step after the last sample: its length, and the last key's time, become
    // those of the key before (0 for a root with one key: its sample sits at time 0). A root
    // without keys gives 0.
    std::int32_t duration(int slot) const;
    std::int32_t slice_count(int slot) const;

    // Inspection; each gives null, 0 or false (an empty name) for a slot that does not exist.
    int slot_count() const { return trees_.count(); }
    const AnimObj* tree(int slot) const;
    bool looping(int slot) const;
    const String& name(int slot) const;
    int box_count(int slot) const;
    const AnimBox* box(int slot, int index) const;
    int queued_count() const { return queue_.count(); }
    int queued(int index) const;

private:
    struct BoxList : public Allocated
    {
        Array<AnimBox*> boxes;
    };

    bool exists(int slot) const { return slot >= 0 && slot < trees_.count(); }
    int read_chunks(int slot, const std::uint8_t* block, std::uint32_t size, AnimObj*& tree);
    int read_boxes(int slot, const std::uint8_t* payload, std::uint32_t size);
    void finish(int slot, AnimObj* tree);
    void report_invalid(int slot);

    Array<AnimObj*> trees_;
    SimpleArray<std::int32_t> durations_;
    SimpleArray<std::int32_t> slice_counts_;
    SimpleArray<bool> looping_;
    ObjectArray<String> names_;
    Array<BoxList*> boxes_; // null until the slot's first chunk 10
    SimpleArray<std::int32_t> queue_;
};

// The text of the last message the animation managers raised ("" until then).
const String& anim_manager_message();

// The process-wide manager, made by the start-up routine (null outside it).
AnimManager* anim_manager();

// Fills the anim_manager slot of the start-up routine with the making and the destruction of
// the process-wide manager.
void fill_anim_manager_slot();
