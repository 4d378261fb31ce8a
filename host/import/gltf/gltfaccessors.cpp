/*
 * Turns accessor objects of the document into flat arrays of floats or unsigned integers. An
 * accessor is first checked into an AccessorLayout, which is cached and holds pointers into the
 * bytes of GltfBinary's views. The reading calls then charge the output size to the source's
 * limit, gather the dense values and lay the sparse ones over them. The gathering code does no
 * bounds checks of its own, so it must only be given layouts that passed the checks.
 */
#include "host/import/gltf/gltfaccessors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gltf
{
namespace
{

// Bytes in one component, with 0 marking a type that is not known; check() relies on that 0 to
// refuse the accessor.
size_t component_size_of(int type)
{
    switch (type)
    {
    case kByte:
    case kUnsignedByte:
        return 1;
    case kShort:
    case kUnsignedShort:
        return 2;
    case kUnsignedInt:
    case kFloat:
        return 4;
    default:
        return 0;
    }
}

// Components and matrix columns of an accessor type; false for an unknown type.
bool shape_of(std::string_view type, unsigned& components, unsigned& columns)
{
    // The first number counts all components of the element, not those of a column, so rows are
    // found as components / columns: MAT3 gives 9 / 3 = 3.
    static const struct
    {
        std::string_view name;
        unsigned components, columns;
    } kShapes[] = {{"SCALAR", 1, 1}, {"VEC2", 2, 1}, {"VEC3", 3, 1}, {"VEC4", 4, 1},
                   {"MAT2", 4, 2},   {"MAT3", 9, 3}, {"MAT4", 16, 4}};
    for (const auto& shape : kShapes)
        if (shape.name == type)
        {
            components = shape.components;
            columns = shape.columns;
            return true;
        }
    return false;
}

// True when count elements of element_size bytes, stride apart, fit in size bytes from offset.
bool elements_fit(uint64_t offset, uint64_t count, uint64_t stride, uint64_t element_size, uint64_t size)
{
    // Written with subtractions and a division so that huge counts or offsets from the document
    // cannot overflow; stride must not be 0. The last element needs only its own size, not a full
    // stride. With size 100, offset 4, stride 16 and elements of 12 bytes, (100 - 4 - 12) / 16 =
    // 5, so up to 6 elements fit, the last at bytes 84 to 95.
    if (offset > size || element_size > size - offset)
        return false;
    return count == 0 || (count - 1) <= (size - offset - element_size) / stride;
}

// Component values of type T gathered into out, converted by convert.
template <typename T, typename Out, typename Convert>
void gather(const AccessorLayout& layout, const unsigned char* data, size_t stride, uint64_t count, Out* out,
            Convert convert)
{
    const unsigned rows = layout.components / layout.columns;
    // Matrix columns start on multiples of 4 bytes. A MAT3 of bytes has 3 rows, and (3 + 3) & ~3
    // gives 4, so its columns start at 0, 4 and 8 and the padding byte after each is passed over.
    // The output has no such gaps.
    const size_t column_bytes = (rows * sizeof(T) + 3) & ~size_t(3);
    for (uint64_t i = 0; i < count; ++i)
    {
        const unsigned char* element = data + i * stride;
        for (unsigned column = 0; column < layout.columns; ++column)
            for (unsigned row = 0; row < rows; ++row)
            {
                T value;
                // Copied rather than read through a T pointer, since nothing here guarantees that
                // the offset and stride keep the data aligned for T.
                std::memcpy(&value,
                            element + (layout.columns == 1 ? 0 : column * column_bytes) + row * sizeof(T),
                            sizeof(T));
                *out++ = convert(value);
            }
    }
}

// Picks the stored C++ type from component_type and the conversion from the normalized flag. Types
// not listed fall to the float case, so the type must have been checked before. It uses only the
// layout's type, shape and flag; data, stride and count are passed apart, which lets the same code
// read dense values, sparse values and sparse indices.
template <typename Out>
void gather_any(const AccessorLayout& layout, const unsigned char* data, size_t stride, uint64_t count,
                Out* out)
{
    const bool normalized = layout.normalized;
    auto plain = [](auto value) { return Out(value); };
    switch (layout.component_type)
    {
    case kByte:
        // Signed values are divided by the largest positive value, so the lowest one would fall
        // just below -1: -128 / 127 is about -1.008 and is clamped to -1. The 16-bit case does the
        // same with -32768.
        if (normalized)
            return gather<int8_t>(layout, data, stride, count, out,
                                  [](int8_t v) { return Out(std::max(float(v) / 127.0f, -1.0f)); });
        return gather<int8_t>(layout, data, stride, count, out, plain);
    case kUnsignedByte:
        if (normalized)
            return gather<uint8_t>(layout, data, stride, count, out,
                                   [](uint8_t v) { return Out(float(v) / 255.0f); });
        return gather<uint8_t>(layout, data, stride, count, out, plain);
    case kShort:
        if (normalized)
            return gather<int16_t>(layout, data, stride, count, out,
                                   [](int16_t v) { return Out(std::max(float(v) / 32767.0f, -1.0f)); });
        return gather<int16_t>(layout, data, stride, count, out, plain);
    case kUnsignedShort:
        if (normalized)
            return gather<uint16_t>(layout, data, stride, count, out,
                                    [](uint16_t v) { return Out(float(v) / 65535.0f); });
        return gather<uint16_t>(layout, data, stride, count, out, plain);
    case kUnsignedInt:
        return gather<uint32_t>(layout, data, stride, count, out, plain);
    default:
        return gather<float>(layout, data, stride, count, out, plain);
    }
}

// The values of an accessor, dense then sparse.
template <typename Out> void read_values(const AccessorLayout& layout, Out* values)
{
    // The output buffer must have room for this many values. The product was bounded by the count
    // limit in check(), so it stays in range.
    const size_t total = size_t(layout.count) * layout.components;
    // An accessor without a view starts out as zeros, which the sparse step below may then replace
    // in part.
    if (layout.data == nullptr)
        std::fill_n(values, total, Out(0));
    else
    {
        // Tightly packed values already of the wanted type (float attributes, 32-bit indices),
        // the common case, are copied as they are.
        const int same_type = std::is_same_v<Out, float> ? kFloat : kUnsignedInt;
        // The stride must equal the element size, or the copy would take in bytes that lie between
        // elements. Matrices may take this path too: columns of 4-byte components need no padding.
        // Normalized data cannot reach it, as check() refuses that flag for both types.
        if (layout.component_type == same_type && layout.stride == layout.element_size)
            std::memcpy(values, layout.data, total * sizeof(Out));
        else
            gather_any(layout, layout.data, layout.stride, layout.count, values);
    }
    if (layout.sparse_count != 0)
    {
        std::vector<uint32_t> indices(size_t(layout.sparse_count));
        // A stand-alone layout for the indices: plain scalars, not normalized whatever the
        // accessor itself is, since the defaults leave the flag off and columns at 1.
        AccessorLayout index_layout;
        index_layout.component_type = layout.sparse_index_type;
        index_layout.components = 1;
        gather_any(index_layout, layout.sparse_indices, component_size_of(layout.sparse_index_type),
                   layout.sparse_count, indices.data());
        std::vector<Out> replacements(size_t(layout.sparse_count) * layout.components);
        // Sparse values have the accessor's own type and shape but are packed at element_size, not
        // at the stride of the dense view.
        gather_any(layout, layout.sparse_values, layout.element_size, layout.sparse_count,
                   replacements.data());
        // The write is not bounds checked here; check_sparse() has already refused any index not
        // below count. If an index occurs twice, the later entry wins. For a VEC3, index 5
        // replaces values 15 to 17.
        for (size_t k = 0; k < indices.size(); ++k)
            std::copy_n(replacements.data() + k * layout.components, layout.components,
                        values + size_t(indices[k]) * layout.components);
    }
}

} // namespace

std::string accessor_name(size_t index)
{
    return "accessors[" + std::to_string(index) + "]";
}

GltfAccessors::GltfAccessors(const Source& source, Object root, GltfBinary& binary)
    : source_(source), binary_(binary), objects_(object_array(source, root, "accessors", "")),
      layouts_(objects_.size())
{
}

// Checks an accessor on first use and hands out the cached result after that. The table gets its
// full size in the constructor, so returned references stay good while other accessors are
// checked. The index itself is not checked and must be below size().
const AccessorLayout& GltfAccessors::layout(size_t index)
{
    if (!layouts_[index])
        layouts_[index] = check(index);
    return *layouts_[index];
}

// Builds the layout in an order where later steps lean on earlier ones: type and shape give the
// element size, which bounds the count, and both are needed to test the fit in the view and the
// sparse part. A failure throws before anything is cached.
AccessorLayout GltfAccessors::check(size_t index)
{
    const Object object = objects_[index];
    const std::string where = accessor_name(index);
    AccessorLayout layout;
    layout.component_type = int(required_uint(source_, object, "componentType", where));
    layout.component_size = component_size_of(layout.component_type);
    if (layout.component_size == 0)
        source_.fail(where + ": unknown componentType " + std::to_string(layout.component_type));
    const std::string_view type = string_or(source_, object, "type", "", where);
    if (!shape_of(type, layout.components, layout.columns))
        source_.fail(where + ": unknown type '" + std::string(type) + "'");
    layout.normalized = bool_or(source_, object, "normalized", false, where);
    if (layout.normalized && (layout.component_type == kFloat || layout.component_type == kUnsignedInt))
        source_.fail(where + ": only 8- and 16-bit integers can be normalized");
    layout.count = required_uint(source_, object, "count", where);
    if (layout.count == 0)
        source_.fail(where + ": count must be at least 1");
    const unsigned rows = layout.components / layout.columns;
    // Each matrix column is rounded up to 4 bytes, the last one included. A MAT3 of 16-bit values
    // has columns of 6 bytes rounded to 8, so 24 bytes an element; a VEC3 of the same type takes 6
    // with no rounding.
    layout.element_size = layout.columns == 1
                              ? layout.components * layout.component_size
                              : layout.columns * ((rows * layout.component_size + 3) & ~size_t(3));
    // What the reader makes of it (4 bytes a value) must fit the limit as well as what is stored.
    if (layout.count > source_.max_bytes / std::max<size_t>(layout.element_size, layout.components * 4))
        source_.fail(where + ": count " + std::to_string(layout.count) +
                     " is more than the input limit allows");

    const int64_t view_index =
        index_or_none(source_, object, "bufferView", binary_.view_count(), "bufferViews", where);
    // Without a view, data stays null and stride 0, which read_values() takes to mean zeros.
    if (view_index >= 0)
    {
        const ViewBytes view = binary_.view(size_t(view_index));
        // A view without a stride holds its elements tightly packed, so the element size steps
        // from one to the next. This also keeps the divisor in elements_fit() above 0.
        layout.stride = view.stride != 0 ? size_t(view.stride) : layout.element_size;
        if (layout.stride < layout.element_size)
            source_.fail(where + ": byteStride " + std::to_string(layout.stride) + " of bufferViews[" +
                         std::to_string(view_index) + "] is less than the element size " +
                         std::to_string(layout.element_size));
        const uint64_t offset = uint_or(source_, object, "byteOffset", 0, where);
        if (!elements_fit(offset, layout.count, layout.stride, layout.element_size, view.bytes.size))
            source_.fail(where + ": " + std::to_string(layout.count) + " elements of " +
                         std::to_string(layout.element_size) + " bytes at offset " + std::to_string(offset) +
                         " run past the end of buffer view " + std::to_string(view_index) + " (" +
                         std::to_string(view.bytes.size) + " bytes)");
        // Points into memory that the GltfBinary holds or refers to, so that object has to outlive
        // the reads.
        layout.data = view.bytes.data + offset;
    }
    // Comes last because the sparse part is checked against the count and element size found
    // above.
    if (const std::optional<Object> sparse = object_member(source_, object, "sparse", where))
        check_sparse(*sparse, layout, where + ".sparse");
    return layout;
}

// Fills in the sparse fields of a layout whose dense part is done. There must be 1 to count
// replacements; each of the two arrays has to fit its own view, and each index has to name an
// existing element.
void GltfAccessors::check_sparse(Object sparse, AccessorLayout& layout, const std::string& where)
{
    layout.sparse_count = required_uint(source_, sparse, "count", where);
    if (layout.sparse_count == 0 || layout.sparse_count > layout.count)
        source_.fail(where + ": count " + std::to_string(layout.sparse_count) + " is not in 1.." +
                     std::to_string(layout.count));
    const std::optional<Object> indices = object_member(source_, sparse, "indices", where);
    const std::optional<Object> values = object_member(source_, sparse, "values", where);
    if (!indices || !values)
        source_.fail(where + ": needs both indices and values");

    // Finds one of the two sparse arrays and checks its extent. The element size doubles as the
    // stride: both arrays are read tightly packed and a byteStride on their view is not used.
    const auto locate = [&](Object part, const std::string& part_where, uint64_t element_size)
    {
        const size_t view_index =
            required_index(source_, part, "bufferView", binary_.view_count(), "bufferViews", part_where);
        const ViewBytes view = binary_.view(view_index);
        const uint64_t offset = uint_or(source_, part, "byteOffset", 0, part_where);
        if (!elements_fit(offset, layout.sparse_count, element_size, element_size, view.bytes.size))
            source_.fail(part_where + ": " + std::to_string(layout.sparse_count) +
                         " elements run past the end of "
                         "buffer view " +
                         std::to_string(view_index));
        return view.bytes.data + offset;
    };
    const std::string indices_where = where + ".indices";
    layout.sparse_index_type = int(required_uint(source_, *indices, "componentType", indices_where));
    if (layout.sparse_index_type != kUnsignedByte && layout.sparse_index_type != kUnsignedShort &&
        layout.sparse_index_type != kUnsignedInt)
        source_.fail(indices_where + ": componentType must be an unsigned integer type");
    layout.sparse_indices = locate(*indices, indices_where, component_size_of(layout.sparse_index_type));
    layout.sparse_values = locate(*values, where + ".values", layout.element_size);

    // The indices are decoded here only to be checked and are then dropped; read_values() decodes
    // them again and writes through them unchecked. With 10 elements, index 9 passes and 10 is
    // refused.
    std::vector<uint32_t> checked(size_t(layout.sparse_count));
    AccessorLayout index_layout;
    index_layout.component_type = layout.sparse_index_type;
    index_layout.components = 1;
    gather_any(index_layout, layout.sparse_indices, component_size_of(layout.sparse_index_type),
               layout.sparse_count, checked.data());
    for (uint32_t sparse_index : checked)
        if (sparse_index >= layout.count)
            source_.fail(indices_where + ": index " + std::to_string(sparse_index) + " is out of range (" +
                         std::to_string(layout.count) + " elements)");
}

std::vector<float> GltfAccessors::floats(size_t index, const std::string& use)
{
    const AccessorLayout& checked = layout(index);
    // Charged before the vector is allocated, so that a scene over the limit is stopped before it
    // takes the memory.
    charge(index, use);
    std::vector<float> values(size_t(checked.count) * checked.components);
    read_floats(index, use, values.data());
    return values;
}

void GltfAccessors::charge(size_t index, const std::string& use)
{
    const AccessorLayout& checked = layout(index);
    // Counts 4 bytes for every value, whatever the stored type: 100 VEC3 elements of bytes cost
    // 1200. The product cannot overflow, because check() held count to max_bytes divided by at
    // least components * 4.
    source_.charge(checked.count * checked.components * 4, accessor_name(index) + " (" + use + ")");
}

// Fills a buffer the caller has sized to count * components. It does not charge the limit, so both
// callers do that first.
void GltfAccessors::read_floats(size_t index, const std::string& use, float* values)
{
    const AccessorLayout& checked = layout(index);
    read_values<float>(checked, values);
    const size_t total = size_t(checked.count) * checked.components;
    // Integers always convert to finite floats, so plain integer accessors skip the scan. The
    // message names the element, not the value: value 7 of a VEC3 lies in element 2.
    if (checked.component_type == kFloat || checked.sparse_count != 0)
        for (size_t i = 0; i < total; ++i)
            if (!std::isfinite(values[i]))
                source_.fail(accessor_name(index) + " (" + use + "): element " +
                             std::to_string(i / checked.components) + " holds a value that is not finite");
}

std::vector<uint32_t> GltfAccessors::integers(size_t index, const std::string& use)
{
    const AccessorLayout& checked = layout(index);
    const int type = checked.component_type;
    // Signed, float and normalized accessors are refused before anything is charged or read, so
    // the conversion to uint32_t only ever widens or copies.
    if ((type != kUnsignedByte && type != kUnsignedShort && type != kUnsignedInt) || checked.normalized)
        source_.fail(accessor_name(index) + " (" + use +
                     "): must hold unsigned integers that are not normalized");
    charge(index, use);
    std::vector<uint32_t> values(size_t(checked.count) * checked.components);
    read_values<uint32_t>(checked, values.data());
    return values;
}

} // namespace gltf
