#pragma once
// Little-endian fields of the animation file, read byte by byte so that neither the
// alignment of a payload nor the machine's byte order matters. Callers check the room.
#include <bit>
#include <cstdint>

namespace anim_bytes
{

inline std::uint32_t get_u32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

inline std::int32_t get_i32(const std::uint8_t* at)
{
    return static_cast<std::int32_t>(get_u32(at));
}

inline float get_f32(const std::uint8_t* at)
{
    return std::bit_cast<float>(get_u32(at));
}

// The number of whole records of `record_size` bytes that a payload of `size` bytes holds
// after its 4-byte count, and whether `count` records fit there. Compared by division, so
// no product of untrusted numbers can overflow.
inline bool count_fits(std::int32_t count, std::uint32_t size, std::uint32_t record_size)
{
    if (size < 4 || count < 0)
        return false;
    return static_cast<std::uint32_t>(count) <= (size - 4) / record_size;
}

} // namespace anim_bytes
