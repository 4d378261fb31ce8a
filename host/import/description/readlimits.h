#pragma once
// How much of the user's disk a reader will take in before it looks at anything: an input
// larger than this is refused at once, before it is read (`--max-input-size`).
#include <cstdint>

inline constexpr uint64_t default_max_input_bytes = uint64_t(2) << 30; // 2 GiB
