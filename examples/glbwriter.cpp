/*
 * Packs numbers into a byte buffer and wraps that buffer, with a JSON text, into one binary glTF
 * file. Each append pads to a 4-byte boundary, then returns the offset that the JSON has to quote,
 * so the buffer is filled before the JSON is finished. glb_file comes last and puts the header and
 * chunk lengths in front of both.
 */
#include "glbwriter.h"

#include <bit>

namespace walker
{
namespace
{

// Shifting picks bytes by value, so the lowest comes first on any machine: 0x46546C67 is written
// as 67 6C 54 46, the letters "glTF".
void put_u32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

void pad_to_4(std::string& out, char fill)
{
    while (out.size() % 4 != 0)
        out.push_back(fill);
}

constexpr std::uint32_t glb_magic = 0x46546C67;
constexpr std::uint32_t glb_version = 2;
constexpr std::uint32_t chunk_json = 0x4E4F534A;
constexpr std::uint32_t chunk_bin = 0x004E4942;

} // namespace

// Returns the offset after padding, where the next block starts: with 6 bytes held, two zeros are
// added and the result is 8.
std::size_t BinaryBuffer::align()
{
    pad_to_4(bytes_, '\0');
    return bytes_.size();
}

std::size_t BinaryBuffer::append(std::span<const float> values)
{
    const std::size_t offset = align();
    for (float value : values)
        put_u32(bytes_, std::bit_cast<std::uint32_t>(value));
    return offset;
}

std::size_t BinaryBuffer::append(std::span<const std::uint16_t> values)
{
    const std::size_t offset = align();
    for (std::uint16_t value : values)
    {
        bytes_.push_back(static_cast<char>(value & 0xFFu));
        bytes_.push_back(static_cast<char>(value >> 8));
    }
    return offset;
}

std::size_t BinaryBuffer::append(std::span<const std::uint8_t> values)
{
    const std::size_t offset = align();
    for (std::uint8_t value : values)
        bytes_.push_back(static_cast<char>(value));
    return offset;
}

std::string glb_file(const std::string& json_text, const std::string& bin)
{
    std::string json_chunk = json_text;
    pad_to_4(json_chunk, ' ');
    std::string bin_chunk = bin;
    pad_to_4(bin_chunk, '\0');

    // Summed after padding, because the lengths count it: 5 bytes of JSON and 6 of buffer become 8
    // and 8, giving 12 + 8 + 8 + 8 + 8 = 44.
    const std::size_t total = 12 + 8 + json_chunk.size() + 8 + bin_chunk.size();
    std::string out;
    out.reserve(total);
    put_u32(out, glb_magic);
    put_u32(out, glb_version);
    put_u32(out, static_cast<std::uint32_t>(total));
    put_u32(out, static_cast<std::uint32_t>(json_chunk.size()));
    put_u32(out, chunk_json);
    out += json_chunk;
    put_u32(out, static_cast<std::uint32_t>(bin_chunk.size()));
    put_u32(out, chunk_bin);
    out += bin_chunk;
    return out;
}

} // namespace walker
