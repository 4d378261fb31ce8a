#pragma once
// The binary glTF container, built in memory.
//
//   offset  size  field
//   0       4     magic "glTF" (0x46546C67)
//   4       4     container version, 2
//   8       4     length of the whole file in bytes
//   12      4     J: length of the JSON chunk's data, a multiple of 4
//   16      4     chunk type "JSON" (0x4E4F534A)
//   20      J     the JSON text, padded with spaces
//   20 + J  4     B: length of the BIN chunk's data, a multiple of 4
//   24 + J  4     chunk type "BIN\0" (0x004E4942)
//   28 + J  B     buffer 0, padded with zero bytes
//
// Every number is a little-endian uint32; every chunk starts on a 4-byte boundary.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace walker
{

// Buffer 0 as it is filled: each block starts on a 4-byte boundary (the largest component
// of any accessor we write is 4 bytes), the gap before it holds zero bytes, and every value
// is stored little-endian whatever the machine's own order.
class BinaryBuffer
{
public:
    // Each returns the block's offset in the buffer.
    std::size_t append(std::span<const float> values);
    std::size_t append(std::span<const std::uint16_t> values);
    std::size_t append(std::span<const std::uint8_t> values);

    const std::string& bytes() const { return bytes_; }

private:
    std::size_t align();
    std::string bytes_;
};

// The whole .glb file for a JSON text (whose only buffer is the BIN chunk) and buffer 0.
std::string glb_file(const std::string& json_text, const std::string& bin);

} // namespace walker
