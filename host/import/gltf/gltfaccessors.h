#pragma once
// glTF accessors: typed elements in a buffer view. Every component type is read (signed and
// unsigned 8-, 16- and 32-bit integers, normalized or not, and 32-bit floats; quantized
// attributes of KHR_mesh_quantization are just such accessors), with the view's byteStride,
// matrix columns aligned to 4 bytes, and sparse storage applied over the dense values (or over
// zeros where the accessor has no view). Each accessor is checked once, on first use: its
// elements fit its view, its sparse indices name its elements.
#include "host/import/gltf/gltfbinary.h"

#include <vector>

namespace gltf
{

enum ComponentType : int
{
    kByte = 5120,
    kUnsignedByte = 5121,
    kShort = 5122,
    kUnsignedShort = 5123,
    kUnsignedInt = 5125,
    kFloat = 5126,
};

struct AccessorLayout
{
    uint64_t count = 0;
    unsigned components = 0; // per element: 1 (SCALAR) .. 16 (MAT4)
    unsigned columns = 1;    // a matrix's columns, each aligned to 4 bytes
    int component_type = 0;
    size_t component_size = 0;
    bool normalized = false;
    const unsigned char* data = nullptr; // null: no view, the elements are zero
    size_t stride = 0;                   // bytes from one element to the next
    size_t element_size = 0;
    // Sparse storage: `sparse_count` (index, element) pairs replacing dense elements.
    uint64_t sparse_count = 0;
    const unsigned char* sparse_indices = nullptr;
    int sparse_index_type = 0;
    const unsigned char* sparse_values = nullptr;
};

class GltfAccessors
{
public:
    GltfAccessors(const Source& source, Object root, GltfBinary& binary);

    size_t size() const { return objects_.size(); }

    // The checked layout of accessor index (< size()).
    const AccessorLayout& layout(size_t index);

    // All count * components values as floats, integers scaled where normalized. `use` names
    // what reads the accessor, for messages. Throws SceneError for a value that is not finite.
    std::vector<float> floats(size_t index, const std::string& use);
    // The same as vectors of floats (source::Vec3 for a VEC3 accessor); the caller has checked
    // that the accessor's components fill one Vec.
    template <typename Vec> void vectors(size_t index, const std::string& use, std::vector<Vec>& out)
    {
        static_assert(sizeof(Vec) % sizeof(float) == 0);
        charge(index, use);
        out.resize(size_t(layout(index).count));
        read_floats(index, use, reinterpret_cast<float*>(out.data()));
    }

    // All values of an accessor of unsigned integers that are not normalized (indices, joints).
    std::vector<uint32_t> integers(size_t index, const std::string& use);

private:
    AccessorLayout check(size_t index);
    void charge(size_t index, const std::string& use);
    void read_floats(size_t index, const std::string& use, float* out);
    void check_sparse(Object sparse, AccessorLayout& layout, const std::string& where);

    const Source& source_;
    GltfBinary& binary_;
    std::vector<Object> objects_;
    std::vector<std::optional<AccessorLayout>> layouts_;
};

std::string accessor_name(size_t index);

} // namespace gltf
