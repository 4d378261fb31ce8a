#pragma once
// The binary glTF container (.glb). Layout, all integers little-endian:
//
//   offset  size  field
//   0       4     magic "glTF"
//   4       4     version, 2
//   8       4     length of the whole file in bytes
//   12      8+n   chunk 0: length n, type "JSON", the document's UTF-8 text
//   20+n    8+m   chunk 1 (optional): length m, type "BIN\0", the bytes of buffer 0
//
// Chunks of other types may follow and are skipped. Every length is checked against the bytes
// there really are before anything behind it is looked at.
#include "host/import/gltf/gltfjson.h"

#include <cstddef>
#include <cstdint>

namespace gltf
{

struct Bytes
{
    const unsigned char* data = nullptr;
    size_t size = 0;
};

struct GlbChunks
{
    Bytes json;
    Bytes bin; // data == nullptr: the file has no BIN chunk
};

// Throws SceneError for bytes that are not a whole binary glTF file of version 2.
GlbChunks split_glb(const Source& source, Bytes file);

// The checks of the 12-byte header alone (`available` bytes of it at `header`), against the
// whole file's size: a file that is no container is refused before the rest is read.
void check_glb_header(const Source& source, const unsigned char* header, size_t available,
                      uint64_t file_size);

} // namespace gltf
