/*
 * Builds the description's meshes from the glTF document, one output mesh for each entry of its
 * "meshes" list. read_meshes first reduces each material to the texture coordinate choice its base
 * colour needs, then gives each primitive a PrimitiveReader of its own. The reader takes POSITION
 * first, because its element count is what the other attributes and the indices are checked
 * against. Texture coordinates are transformed and flipped, joint sets are merged into one row per
 * vertex, and strips and fans become plain triangle lists. Data that is left out is recorded in
 * the description, while malformed data throws through Source::fail.
 */
#include "host/import/gltf/gltfmeshes.h"

#include "host/import/description/countlimits.h"
#include "host/import/gltf/gltfnodes.h"

#include <cmath>

namespace gltf
{
namespace
{

// The primitive modes that produce triangles, by their numbers in the file; read_indices refuses
// the other numbers.
enum Mode : uint64_t
{
    kTriangles = 4,
    kTriangleStrip = 5,
    kTriangleFan = 6,
};

// Which texture coordinates a material's base-colour texture reads, and how it moves them.
struct UvChoice
{
    // The n of the TEXCOORD_n attribute to read.
    uint64_t set = 0;
    // The defaults of offset, rotation and scale together leave coordinates as they are, so a
    // material without a transform needs no separate path.
    float offset[2] = {0, 0};
    float rotation = 0;
    float scale[2] = {1, 1};
};

// Follows the material down to its base colour texture and that texture's transform, and returns
// the defaults gathered so far at the first link that is absent. A link that is present but not an
// object is refused.
UvChoice base_colour_uvs(const Source& source, Object material, const std::string& where)
{
    UvChoice choice;
    const std::optional<Object> pbr = object_member(source, material, "pbrMetallicRoughness", where);
    const std::string pbr_where = where + ".pbrMetallicRoughness";
    const std::optional<Object> texture =
        pbr ? object_member(source, *pbr, "baseColorTexture", pbr_where) : std::nullopt;
    if (!texture)
        return choice;
    const std::string texture_where = pbr_where + ".baseColorTexture";
    choice.set = uint_or(source, *texture, "texCoord", 0, texture_where);
    const std::optional<Object> extensions = object_member(source, *texture, "extensions", texture_where);
    const std::optional<Object> transform =
        extensions
            ? object_member(source, *extensions, "KHR_texture_transform", texture_where + ".extensions")
            : std::nullopt;
    if (!transform)
        return choice;
    const std::string transform_where = texture_where + ".extensions.KHR_texture_transform";
    // The transform's own texCoord wins over the texture's: with 0 on the texture and 1 on the
    // transform, TEXCOORD_1 is read. Without one, the texture's value stays as the fallback.
    choice.set = uint_or(source, *transform, "texCoord", choice.set, transform_where);
    // The results are ignored on purpose, as an absent offset or scale leaves the defaults of
    // UvChoice in place.
    numbers(source, *transform, "offset", choice.offset, 2, transform_where);
    numbers(source, *transform, "scale", choice.scale, 2, transform_where);
    choice.rotation = float(number_or(source, *transform, "rotation", 0, transform_where));
    return choice;
}

// uv' = translation * rotation * scale * uv, then v flipped.
void transform_uvs(const UvChoice& choice, std::vector<source::Vec2>& uvs)
{
    // Rotation and scale are folded into one 2x2 matrix, with rows (a, b) and (d, e), so sine and
    // cosine are computed once per primitive. With rotation 0, scale {2, 3} and offset {0.5, 0},
    // the matrix is (2, 0), (0, 3), and uv (0.25, 0.25) becomes (1, 0.75), stored as (1, 0.25)
    // after the flip.
    const float c = std::cos(choice.rotation), s = std::sin(choice.rotation);
    const float a = c * choice.scale[0], b = s * choice.scale[1];
    const float d = -s * choice.scale[0], e = c * choice.scale[1];
    for (source::Vec2& uv : uvs)
    {
        // Both results are computed before uv is overwritten, because each of them reads the old x
        // and y.
        const float u = a * uv.x + b * uv.y + choice.offset[0];
        const float v = d * uv.x + e * uv.y + choice.offset[1];
        uv = {u, 1.0f - v};
    }
}

// Reads a single primitive. It keeps references to the source and the accessors, which must
// outlive it, and where_ is the prefix of its error messages.
class PrimitiveReader
{
public:
    PrimitiveReader(const Source& source, GltfAccessors& accessors, Object primitive, std::string where)
        : source_(source), accessors_(accessors), primitive_(primitive), where_(std::move(where))
    {
    }

    // uv_choices: per material of the file, the texture coordinates its base colour reads.
    source::Primitive read(const std::vector<UvChoice>& uv_choices, source::Description& description);

private:
    // The accessor of an attribute, checked to have `components` per element and, once the
    // positions are known, as many elements as they; -1 when absent.
    int64_t attribute(Object attributes, const std::string& name, unsigned components);
    void read_uvs(Object attributes, const UvChoice& choice, source::Primitive& out);
    void read_influences(Object attributes, source::Primitive& out);
    void read_indices(source::Primitive& out);

    const Source& source_;
    GltfAccessors& accessors_;
    Object primitive_;
    std::string where_;
    // The element count of POSITION, set in read(). While it is 0, attribute() skips its count
    // comparison, which is what lets POSITION itself through.
    uint64_t vertices_ = 0;
};

int64_t PrimitiveReader::attribute(Object attributes, const std::string& name, unsigned components)
{
    const std::string where = where_ + ".attributes";
    const int64_t index = index_or_none(source_, attributes, name, accessors_.size(), "accessors", where);
    if (index < 0)
        return index;
    const AccessorLayout& layout = accessors_.layout(size_t(index));
    // An accessor with more than one column is refused even if its component count matches, so a
    // matrix is not taken for a vector.
    if (layout.components != components || layout.columns != 1)
        source_.fail(where + "." + name + ": " + accessor_name(size_t(index)) + " has " +
                     std::to_string(layout.components) + " components per element, not " +
                     std::to_string(components));
    if (vertices_ != 0 && layout.count != vertices_)
        source_.fail(where + "." + name + ": " + accessor_name(size_t(index)) + " has " +
                     std::to_string(layout.count) + " elements, the others " + std::to_string(vertices_));
    return index;
}

source::Primitive PrimitiveReader::read(const std::vector<UvChoice>& uv_choices,
                                        source::Description& description)
{
    source::Primitive out;
    const std::optional<Object> extensions = object_member(source_, primitive_, "extensions", where_);
    // Refused before any accessor is read: with Draco the accessors may come without a buffer
    // view, and those would read as zeros instead of failing.
    if (extensions && member(*extensions, "KHR_draco_mesh_compression"))
        source_.fail(where_ +
                     ": is compressed with Draco (KHR_draco_mesh_compression), which is not supported");
    if (const std::optional<Element> targets = member(primitive_, "targets"))
    {
        add_note(description, "morph targets ignored");
        simdjson::dom::array list;
        // The count is added up per primitive, so two primitives with three targets each add 6. A
        // value that is not an array is noted but neither counted nor refused.
        if (targets->get_array().get(list) == simdjson::SUCCESS)
            description.dropped.morph_targets += uint32_t(list.size());
    }
    const std::optional<Object> attributes = object_member(source_, primitive_, "attributes", where_);
    if (!attributes)
        source_.fail(where_ + ": has no attributes");

    const int64_t positions = attribute(*attributes, "POSITION", 3);
    if (positions < 0)
        source_.fail(where_ + ".attributes: has no POSITION");
    // This has to come before the other attributes are looked up, since from here on attribute()
    // holds them to this count. The limit is tested before the positions are read and before the
    // influence arrays are sized by it.
    vertices_ = accessors_.layout(size_t(positions)).count;
    if (const std::string fault = count_fault(vertices_, kMaxVertices, "vertices", where_); !fault.empty())
        source_.fail(fault);
    const std::string use = where_ + ".attributes.";
    accessors_.vectors(size_t(positions), use + "POSITION", out.positions);
    if (const int64_t normals = attribute(*attributes, "NORMAL", 3); normals >= 0)
    {
        accessors_.vectors(size_t(normals), use + "NORMAL", out.normals);
    }

    // The list size is that of the file's materials, as read_meshes makes one choice for each; -1
    // stands for no material.
    out.material =
        int(index_or_none(source_, primitive_, "material", uv_choices.size(), "materials", where_));
    // A primitive without a material still reads TEXCOORD_0, untransformed apart from the flip of
    // v.
    const UvChoice choice = out.material < 0 ? UvChoice{} : uv_choices[size_t(out.material)];
    read_uvs(*attributes, choice, out);
    read_influences(*attributes, out);
    read_indices(out);
    return out;
}

void PrimitiveReader::read_uvs(Object attributes, const UvChoice& choice, source::Primitive& out)
{
    const std::string name = "TEXCOORD_" + std::to_string(choice.set);
    const int64_t uvs = attribute(attributes, name, 2);
    // A missing set is not an error, even if the material names it: uvs simply stays empty.
    if (uvs < 0)
        return;
    accessors_.vectors(size_t(uvs), where_ + ".attributes." + name, out.uvs);
    transform_uvs(choice, out.uvs);
    // Finite inputs can still overflow in the transform: a coordinate of 10 with a scale of 1e38
    // gives 1e39, which is infinite as a float.
    for (const source::Vec2& uv : out.uvs)
        if (!std::isfinite(uv.x) || !std::isfinite(uv.y))
            source_.fail(where_ + ".attributes." + name +
                         ": the base colour texture's transform takes it past the "
                         "range of a 32-bit float");
}

void PrimitiveReader::read_influences(Object attributes, source::Primitive& out)
{
    unsigned sets = 0;
    // Each set is looked up by name, so their number is held to what any skinning uses.
    constexpr unsigned kMostSets = 16;
    // Counting stops at the first gap, so JOINTS_1 without JOINTS_0 is not seen and the primitive
    // gets no influences. Sixteen sets pass; finding a seventeenth throws.
    while (member(attributes, "JOINTS_" + std::to_string(sets)))
        if (++sets > kMostSets)
            source_.fail(where_ + ".attributes: more than " + std::to_string(kMostSets) +
                         " JOINTS_n sets (64 influences a vertex)");
    if (sets == 0)
        return;
    // Both arrays hold one row of this many entries per vertex, with the sets side by side inside
    // the row. The limit above keeps a row to at most 64 entries.
    out.influences = 4 * sets;
    out.joints.resize(size_t(vertices_) * out.influences);
    out.weights.resize(size_t(vertices_) * out.influences);
    for (unsigned set = 0; set < sets; ++set)
    {
        const std::string joints_name = "JOINTS_" + std::to_string(set);
        const std::string weights_name = "WEIGHTS_" + std::to_string(set);
        const int64_t weights_index = attribute(attributes, weights_name, 4);
        if (weights_index < 0)
            source_.fail(where_ + ".attributes: has " + joints_name + " but no " + weights_name);
        const std::string use = where_ + ".attributes.";
        const AccessorLayout& weights_layout = accessors_.layout(size_t(weights_index));
        // Unnormalized integers would be taken at face value, so that a stored 255 meant a weight
        // of 255 and not 1.
        if (weights_layout.component_type != kFloat && !weights_layout.normalized)
            source_.fail(use + weights_name + ": " + accessor_name(size_t(weights_index)) +
                         " must hold floats or normalized integers");
        // The loop above found this JOINTS_n present, so attribute() either returns a real index
        // or throws, and the cast does not meet -1.
        const std::vector<uint32_t> joints =
            accessors_.integers(size_t(attribute(attributes, joints_name, 4)), use + joints_name);
        const std::vector<float> weights = accessors_.floats(size_t(weights_index), use + weights_name);
        for (size_t v = 0; v < vertices_; ++v)
            for (size_t k = 0; k < 4; ++k)
            {
                // With two sets a row has 8 entries: vertex 3, set 1, k 2 goes to 3 * 8 + 1 * 4 +
                // 2 = 30 and is read from 3 * 4 + 2 = 14 of that set's own values.
                const size_t to = v * out.influences + set * 4 + k;
                // A joint index wider than 16 bits is out of range of any skin; it is kept
                // past every skin's joint count so that the skin check names it.
                out.joints[to] = uint16_t(std::min<uint32_t>(joints[v * 4 + k], 0xFFFF));
                // Weights are stored as read; nothing here makes them add up to 1.
                out.weights[to] = weights[v * 4 + k];
            }
    }
}

void PrimitiveReader::read_indices(source::Primitive& out)
{
    const uint64_t mode = uint_or(source_, primitive_, "mode", kTriangles, where_);
    if (mode != kTriangles && mode != kTriangleStrip && mode != kTriangleFan)
        source_.fail(where_ + ": mode " + std::to_string(mode) +
                     " (points or lines) is not supported; only triangles, strips and fans are");
    const int64_t index =
        index_or_none(source_, primitive_, "indices", accessors_.size(), "accessors", where_);
    std::vector<uint32_t> indices;
    if (index >= 0)
    {
        const std::string use = where_ + ".indices";
        if (accessors_.layout(size_t(index)).components != 1)
            source_.fail(use + ": " + accessor_name(size_t(index)) + " is not SCALAR");
        indices = accessors_.integers(size_t(index), use);
        // Each index is checked before triangles are built, so the indices in the result stay
        // below the number of positions whichever mode made them.
        for (size_t i = 0; i < indices.size(); ++i)
            if (indices[i] >= vertices_)
                source_.fail(use + ": " + accessor_name(size_t(index)) + " element " + std::to_string(i) +
                             ": vertex index " + std::to_string(indices[i]) + " out of range (" +
                             std::to_string(vertices_) + " vertices)");
    }
    else
    {
        // Without an index accessor the vertices are used in their stored order, 0, 1, 2 and so
        // on, and the mode then applies to that list as to a stored one.
        indices.resize(size_t(vertices_));
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = uint32_t(i);
    }

    if (mode == kTriangles)
    {
        // Seven indices are refused here, while an empty list passes and gives a primitive without
        // triangles.
        if (indices.size() % 3 != 0)
            source_.fail(where_ + ": " + std::to_string(indices.size()) + " indices are not whole triangles");
        out.indices = std::move(indices);
        return;
    }
    // Each index from the third on closes one triangle, so n indices give at most n - 2; fewer
    // than three give none, without an error.
    for (size_t i = 2; i < indices.size(); ++i)
    {
        uint32_t a, b, c;
        // For the indices 0, 1, 2, 3 a fan gives (1, 2, 0) and (2, 3, 0), and a strip gives (0, 1,
        // 2) and (2, 1, 3). Swapping the first two corners at odd i keeps the whole strip facing
        // one way.
        if (mode == kTriangleFan)
            a = indices[i - 1], b = indices[i], c = indices[0];
        else if (i % 2 == 0)
            a = indices[i - 2], b = indices[i - 1], c = indices[i];
        else // every other triangle of a strip is wound the other way round
            a = indices[i - 1], b = indices[i - 2], c = indices[i];
        // This drops repeated corners from fans as well as strips; a plain triangle list has
        // returned above and keeps such triangles.
        if (a == b || b == c || a == c)
            continue; // a strip's restart: no area
        out.indices.insert(out.indices.end(), {a, b, c});
    }
}

} // namespace

std::vector<source::Mesh> read_meshes(const Source& source, Object root, GltfAccessors& accessors,
                                      source::Description& description)
{
    // Each material is read once, not once per primitive that uses it.
    const std::vector<Object> materials = object_array(source, root, "materials", "");
    // Entry i belongs to material i, which is how a primitive's material index finds its choice. A
    // malformed base colour entry is therefore refused even if no primitive uses that material.
    std::vector<UvChoice> uv_choices;
    uv_choices.reserve(materials.size());
    for (size_t i = 0; i < materials.size(); ++i)
        uv_choices.push_back(base_colour_uvs(source, materials[i], "materials[" + std::to_string(i) + "]"));
    if (!materials.empty())
        add_note(description, "material data other than each primitive's material index ignored");
    description.dropped.textures = uint32_t(object_array(source, root, "textures", "").size());
    const std::vector<Object> meshes = object_array(source, root, "meshes", "");
    // Sized up front so that mesh m of the file stays at index m, and references by index still
    // hold. A mesh without primitives keeps its place with an empty list.
    std::vector<source::Mesh> out(meshes.size());
    for (size_t m = 0; m < meshes.size(); ++m)
    {
        const std::string where = "meshes[" + std::to_string(m) + "]";
        out[m].name = std::string(string_or(source, meshes[m], "name", "", where));
        const std::vector<Object> primitives = object_array(source, meshes[m], "primitives", where);
        out[m].primitives.reserve(primitives.size());
        for (size_t p = 0; p < primitives.size(); ++p)
        {
            // A new reader for each primitive starts with vertices_ at 0, so one primitive's count
            // is not imposed on the next.
            PrimitiveReader reader(source, accessors, primitives[p],
                                   where + ".primitives[" + std::to_string(p) + "]");
            out[m].primitives.push_back(reader.read(uv_choices, description));
        }
    }
    return out;
}

} // namespace gltf
