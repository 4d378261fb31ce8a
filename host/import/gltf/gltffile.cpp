/*
 * Reads one file into a heap block that the caller owns: the size is held to the limit before the
 * block is allocated, and each failure leaves through Source::fail.
 */
#include "host/import/gltf/gltffile.h"

#include "host/import/description/inputfile.h"

#include <cstring>

namespace gltf
{

FileBytes read_whole_file(const Source& source, const std::string& path, const std::string& what,
                          size_t padding)
{
    const std::string lead = what.empty() ? std::string() : what + ": ";
    const InputFile file(path);
    if (!file.valid())
        source.fail(lead + file.why());
    const uint64_t size = file.size();
    if (size > source.max_bytes)
        source.fail(lead + std::to_string(size) + " bytes is more than the input limit of " +
                    std::to_string(source.max_bytes) + " bytes");

    FileBytes bytes;
    bytes.size = size_t(size);
    bytes.data.reset(new unsigned char[bytes.size + padding]);
    if (!file.read_whole(bytes.data.get()))
        source.fail(lead + "could not be read whole (it may have been cut short while being read)");
    // new[] without an initializer leaves the block's values undefined, so the tail past the
    // file's bytes must be cleared here.
    std::memset(bytes.data.get() + bytes.size, 0, padding);
    return bytes;
}

} // namespace gltf
