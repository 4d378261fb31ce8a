/*
 * Splits a .glb held in memory into its JSON text and optional binary chunk without copying. The
 * header is checked first, on its own or as the first step of the split, then a walk over the
 * chunks notes where the first two lie. The returned ranges point into the caller's bytes, so
 * those must outlive them.
 */
#include "host/import/gltf/glbcontainer.h"

#include <cstring>

namespace gltf
{
namespace
{

constexpr uint32_t kMagic = 0x46546C67;     // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A; // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;  // "BIN\0"
constexpr size_t kHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;

uint32_t read_u32(const unsigned char* at)
{
    // Built byte by byte, so neither the host's byte order nor the alignment of the address
    // matters.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace

void check_glb_header(const Source& source, const unsigned char* header, size_t available, uint64_t file_size)
{
    if (available < kHeaderSize || read_u32(header) != kMagic)
        source.fail("not a binary glTF file (no 'glTF' header)");
    const uint32_t version = read_u32(header + 4);
    if (version != 2)
        source.fail("binary glTF version " + std::to_string(version) + " is not supported (only 2)");
    const uint32_t declared = read_u32(header + 8);
    if (declared > file_size)
        source.fail("truncated: the header gives " + std::to_string(declared) + " bytes, the file has " +
                    std::to_string(file_size));
    if (declared < kHeaderSize + kChunkHeaderSize)
        source.fail("not a binary glTF file (length " + std::to_string(declared) +
                    " leaves no room for a chunk)");
}

GlbChunks split_glb(const Source& source, Bytes file)
{
    check_glb_header(source, file.data, file.size, file.size);
    const uint32_t declared = read_u32(file.data + 8);

    GlbChunks chunks;
    size_t offset = kHeaderSize;
    // The subtraction cannot wrap: the header check guarantees at least 20 declared bytes, and
    // each length is held to what remains. Fewer than 8 bytes left over at the end are ignored, as
    // are bytes past the declared length.
    for (int chunk = 0; declared - offset >= kChunkHeaderSize; ++chunk)
    {
        const uint32_t length = read_u32(file.data + offset);
        const uint32_t type = read_u32(file.data + offset + 4);
        offset += kChunkHeaderSize;
        if (length > declared - offset)
            source.fail("truncated: chunk " + std::to_string(chunk) + " gives " + std::to_string(length) +
                        " bytes, " + std::to_string(declared - offset) + " remain");
        const Bytes bytes{file.data + offset, length};
        if (chunk == 0 && type != kJsonChunk)
            source.fail("not a binary glTF file (its first chunk is not JSON)");
        // Position counts as well as type: a BIN chunk is taken only as chunk 1, and anything else
        // after the JSON is stepped over.
        if (chunk == 0)
            chunks.json = bytes;
        else if (chunk == 1 && type == kBinChunk)
            chunks.bin = bytes;
        offset += length;
    }
    if (chunks.json.data == nullptr)
        source.fail("not a binary glTF file (no JSON chunk)");
    return chunks;
}

} // namespace gltf
