/*
 * Validates the parameters of a compressed buffer view and expands it with meshoptimizer into
 * count * stride bytes. read_meshopt_view passes what it reads through check_parameters;
 * decode_meshopt repeats none of those checks, so it must be given a view that came from there. It
 * picks the decoder by mode and then undoes the filter in place.
 */
#include "host/import/gltf/meshoptdecode.h"

#include <meshoptimizer.h>

namespace gltf
{
namespace
{

void check_parameters(const Source& source, const MeshoptView& view, const std::string& where)
{
    const uint64_t stride = view.stride;
    // Comes first because the size limit at the end divides by count.
    if (view.count == 0)
        source.fail(where + ": count must be at least 1");
    if (view.mode == "ATTRIBUTES")
    {
        if (stride == 0 || stride > 256 || stride % 4 != 0)
            source.fail(where + ": byteStride " + std::to_string(stride) +
                        " is not a multiple of 4 up to 256, as ATTRIBUTES needs");
    }
    else if (view.mode == "TRIANGLES" || view.mode == "INDICES")
    {
        if (stride != 2 && stride != 4)
            source.fail(where + ": byteStride " + std::to_string(stride) + " must be 2 or 4 for " +
                        std::string(view.mode));
        if (view.mode == "TRIANGLES" && view.count % 3 != 0)
            source.fail(where + ": count " + std::to_string(view.count) +
                        " is not a multiple of 3 for TRIANGLES");
    }
    else
        source.fail(where + ": unknown mode '" + std::string(view.mode) + "'");

    const bool filtered = view.filter != "NONE";
    if (filtered && view.mode != "ATTRIBUTES")
        source.fail(where + ": filter " + std::string(view.filter) + " needs mode ATTRIBUTES");
    // A stride that suits its filter falls through to the last branch, which therefore has to
    // exclude the two filters handled above it. EXPONENTIAL adds no rule beyond the ATTRIBUTES
    // stride.
    if (view.filter == "OCTAHEDRAL" && stride != 4 && stride != 8)
        source.fail(where + ": OCTAHEDRAL needs byteStride 4 or 8");
    else if (view.filter == "QUATERNION" && stride != 8)
        source.fail(where + ": QUATERNION needs byteStride 8");
    else if (filtered && view.filter != "OCTAHEDRAL" && view.filter != "QUATERNION" &&
             view.filter != "EXPONENTIAL")
        source.fail(where + ": unknown filter '" + std::string(view.filter) + "'");

    // Dividing avoids a product that could wrap around in 64 bits. With a limit of 10 bytes and 3
    // elements the quotient is 3, so a stride of 4 (12 bytes) is refused.
    if (stride > source.max_bytes / view.count)
        source.fail(where + ": " + std::to_string(view.count) + " elements of " + std::to_string(stride) +
                    " bytes decode to more than the input limit of " + std::to_string(source.max_bytes) +
                    " bytes");
}

} // namespace

MeshoptView read_meshopt_view(const Source& source, Object extension, const std::string& where)
{
    // mode and filter are string_views, so the text they point to has to outlive the returned
    // view.
    MeshoptView view;
    view.count = required_uint(source, extension, "count", where);
    view.stride = required_uint(source, extension, "byteStride", where);
    view.mode = string_or(source, extension, "mode", "", where);
    view.filter = string_or(source, extension, "filter", "NONE", where);
    check_parameters(source, view, where);
    return view;
}

std::vector<unsigned char> decode_meshopt(const Source& source, const MeshoptView& view, Bytes compressed,
                                          const std::string& where)
{
    const size_t count = size_t(view.count);
    const size_t stride = size_t(view.stride);
    // The size is charged before the vector is allocated.
    source.charge(count * stride, where);
    std::vector<unsigned char> decoded(count * stride);
    int status = 0;
    // The last branch stands for INDICES, the one mode left after check_parameters.
    if (view.mode == "ATTRIBUTES")
        status = meshopt_decodeVertexBuffer(decoded.data(), count, stride, compressed.data, compressed.size);
    else if (view.mode == "TRIANGLES")
        status = meshopt_decodeIndexBuffer(decoded.data(), count, stride, compressed.data, compressed.size);
    else
        status = meshopt_decodeIndexSequence(decoded.data(), count, stride, compressed.data, compressed.size);
    // Has to precede the filters, which would otherwise run over bytes that were not fully
    // decoded.
    if (status != 0)
        source.fail(where + ": the compressed bytes do not decode (meshoptimizer error " +
                    std::to_string(status) + ")");

    // NONE matches no branch and leaves the bytes as decoded. The filters keep count and stride,
    // so the buffer is not resized.
    if (view.filter == "OCTAHEDRAL")
        meshopt_decodeFilterOct(decoded.data(), count, stride);
    else if (view.filter == "QUATERNION")
        meshopt_decodeFilterQuat(decoded.data(), count, stride);
    else if (view.filter == "EXPONENTIAL")
        meshopt_decodeFilterExp(decoded.data(), count, stride);
    return decoded;
}

} // namespace gltf
