#pragma once
// Our glTF 2.0 reader: a .gltf (buffers in files beside it or in base64 data URIs) or a .glb,
// read once with simdjson into the scene description, keeping every node's identity by index.
// Every count, offset, stride and index is checked before it is used; a file that is not a
// readable glTF 2.0 scene is refused with one line naming the file and the fault.
#include "host/import/description/description.h"
#include "host/import/description/readlimits.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Reads a .gltf or .glb file. Throws SceneError ("PATH: what is wrong") for anything that is not a
// readable glTF 2.0 scene. Inputs larger than max_input_bytes are refused before they are read.
source::Description read_gltf(const std::string& path, uint64_t max_input_bytes = default_max_input_bytes);

namespace gltf
{

// The same over bytes already in memory: a binary container when `path` ends in ".glb" or the
// bytes open with the container's magic (a GLB named .gltf, read as GLB with a note), JSON text
// otherwise (path is only for messages). External buffers are read from `folder`, a real path
// (realpath), and must resolve inside it; with folder "" every external buffer is refused. No
// buffer, external file or decoded view may be larger than max_bytes. Safe on any bytes.
source::Description read_gltf_bytes(const unsigned char* bytes, size_t size, const std::string& path,
                                    const std::string& folder, uint64_t max_bytes = default_max_input_bytes);

} // namespace gltf
