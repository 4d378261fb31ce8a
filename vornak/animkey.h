#pragma once
// One key of a bone's animation, in memory only (the file stores a duration, a rotation and a
// translation per key; see vornak/animobj.h for the record).
#include <cstdint>

struct AnimKey
{
    // Which parts of a key are set.
    enum Presence : std::int32_t
    {
        has_translation = 2,
        has_rotation = 4 | 8 | 16,
        has_scale = 64,
        // What every key read from a file carries: its scale is always 1, 1, 1.
        from_file = has_translation | has_rotation,
    };

    std::int32_t time = 0;               // milliseconds from the start of the animation
    float rotation[4] = {0, 0, 0, 1};    // quaternion x, y, z, w as read
    float translation[4] = {0, 0, 0, 0}; // x, y, z; the fourth value is carried, never used
    float scale[3] = {1, 1, 1};
    std::int32_t presence = 0;
};
