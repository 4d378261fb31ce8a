#pragma once
// The limits of the supervised reader's child process (host/import/assimp/supervise.h): a
// header of its own because the import's options carry them down to a reader that may never
// run, and the options sit below the readers.
#include <cstdint>

inline constexpr uint64_t default_max_reader_memory = uint64_t(8) << 30; // 8 GiB
inline constexpr unsigned default_reader_timeout_seconds = 300;

struct SuperviseLimits
{
    uint64_t max_memory_bytes = default_max_reader_memory;     // 0: no limit (`--max-memory 0`)
    unsigned timeout_seconds = default_reader_timeout_seconds; // 0: no limit
};
