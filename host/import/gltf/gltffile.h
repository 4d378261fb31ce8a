#pragma once
// A whole file read into memory with read(2), its size checked against the caller's limit first
// (a file mapped instead could be cut short by another process and raise SIGBUS mid-read).
#include "host/import/gltf/gltfjson.h"

#include <cstddef>
#include <memory>
#include <string>

namespace gltf
{

struct FileBytes
{
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0; // `padding` more bytes follow, zero
};

// Throws SceneError led by `what` ("" for the scene file itself, "buffers[1].uri 'a.bin'") when the file
// cannot be opened, is not a regular file, is larger than source.max_bytes or cannot be read whole.
FileBytes read_whole_file(const Source& source, const std::string& path, const std::string& what,
                          size_t padding);

} // namespace gltf
