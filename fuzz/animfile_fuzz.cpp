// Loads any bytes as an animation file and walks what was read: every key, every box, the
// whole tree. Run: scripts/fuzz.sh 60, or build/fuzz/bin/fuzz_animfile -max_total_time=60 fuzz/seeds/animfile
#include "basic/str.h"
#include "vornak/animmgr.h"
#include "vornak/animobj.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

float g_sink;

void touch(const AnimObj* root)
{
    // Along the links without recursion: first child, else next sibling, else up and on.
    const AnimObj* at = root;
    while (at)
    {
        for (int k = 0; k < at->keys().count(); ++k)
            g_sink += at->keys().at(k).rotation[3] + float(at->keys().at(k).time);
        if (at->first_child())
        {
            at = at->first_child();
            continue;
        }
        while (at && at != root && !at->next_sibling())
            at = at->parent();
        at = at && at != root ? at->next_sibling() : nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // An exact-size heap copy: the sanitizer then sees a read one byte past the input.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(block, bytes, size);
    AnimManager manager;
    // The first byte decides the slot's kind, so both length rules run.
    int slot = manager.add_animation(String("fuzz.vna"), size ? bytes[0] & 1 : 0);
    manager.load_block(slot, size ? block : nullptr, static_cast<uint32_t>(size));
    touch(manager.tree(slot));
    for (int i = 0; i < manager.box_count(slot); ++i)
        g_sink += manager.box(slot, i)->radius;
    // Each on its own: a duration near the int32 limit plus its slice count would overflow.
    g_sink += float(manager.duration(slot)) + float(manager.slice_count(slot));
    std::free(block);
    return 0;
}
