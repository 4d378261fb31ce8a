#pragma once
// The size limit on a scene file, checked with one stat before any reader opens it: a reader
// that takes a file in whole (or a library that does) must never be handed gigabytes of
// zeros under a scene's name. `--max-input-size BYTES` sets it; 0 turns it off.
#include <cstdint>
#include <string>

// Throws CommandError(exit_scene) naming the file, its size and the limit when the file is
// larger. A file that cannot be looked at is left to the reader, which names the problem.
void check_input_size(const std::string& scene, uint64_t limit);

// "2147483648", "512M", "2G" (binary multiples K, M, G; letter case ignored) as bytes.
// Throws CommandError(exit_usage) for anything else.
uint64_t parse_byte_count(const std::string& option, const std::string& value);
