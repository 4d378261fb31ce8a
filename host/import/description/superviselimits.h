#pragma once
// The limits of the supervised reader's child process (host/import/assimp/supervise.h): a
// header of its own because the import's options carry them down to a reader that may never
// run, and the options sit below the readers.
#include <cstdint>

// Unless `--max-memory` says otherwise, the child's address space follows the file it reads:
// a floor plus a small multiple of its size, so a damaged file of a few kilobytes cannot take
// gigabytes, nor can four of them in a batch with -j 4. The floor is more than twice the
// largest address space a real character's child took (292 MB of address space, 39 MB resident,
// for a 1.7 MB FBX file: Assimp's thread and its heap arena reserve most of it); Assimp's own
// growth is about 20 times an FBX file's size, so 32 leaves room.
inline constexpr uint64_t reader_memory_floor = uint64_t(1) << 30; // 1 GiB
inline constexpr uint64_t reader_memory_per_input_byte = 32;
inline constexpr uint64_t reader_memory_follows_input = UINT64_MAX;
inline constexpr unsigned default_reader_timeout_seconds = 300;

inline uint64_t reader_memory_for(uint64_t input_bytes)
{
    const uint64_t most = (UINT64_MAX - reader_memory_floor) / reader_memory_per_input_byte;
    return reader_memory_floor + (input_bytes < most ? input_bytes : most) * reader_memory_per_input_byte;
}

struct SuperviseLimits
{
    // 0: no limit (`--max-memory 0`); reader_memory_follows_input: reader_memory_for(the size
    // of the file read).
    uint64_t max_memory_bytes = reader_memory_follows_input;
    unsigned timeout_seconds = default_reader_timeout_seconds; // 0: no limit
};
