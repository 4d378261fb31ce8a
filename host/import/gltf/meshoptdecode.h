#pragma once
// Buffer views compressed with EXT_meshopt_compression, decoded with meshoptimizer. The
// extension object gives the compressed bytes (in a buffer of its own), the element count and
// size, the codec mode (ATTRIBUTES, TRIANGLES, INDICES) and a filter applied after decoding
// (NONE, OCTAHEDRAL, QUATERNION, EXPONENTIAL). Every parameter is checked before the decoder
// sees it: the decoders are safe on untrusted bytes, but their filters assert on bad strides.
#include "host/import/gltf/glbcontainer.h"

#include <vector>

namespace gltf
{

struct MeshoptView
{
    uint64_t count = 0;
    uint64_t stride = 0;
    std::string_view mode;
    std::string_view filter;
};

MeshoptView read_meshopt_view(const Source& source, Object extension, const std::string& where);

// The decoded bytes, count * stride of them. Throws SceneError when the parameters do not fit
// the mode or filter, the output would exceed source.max_bytes, or the bytes do not decode.
std::vector<unsigned char> decode_meshopt(const Source& source, const MeshoptView& view, Bytes compressed,
                                          const std::string& where);

} // namespace gltf
