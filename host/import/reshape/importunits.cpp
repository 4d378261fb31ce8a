#include "host/import/reshape/importunits.h"

#include <cmath>
#include <cstdio>

namespace
{

struct NamedUnit
{
    const char* name;
    const char* plural; // for the report
    double metres;
};

constexpr NamedUnit kUnits[] = {
    {"m", "metres", 1.0},       {"cm", "centimetres", 0.01}, {"mm", "millimetres", 0.001},
    {"inch", "inches", 0.0254}, {"ft", "feet", 0.3048},
};

void scale_matrix_translation(source::Mat4& m, float factor)
{
    // A uniform scale S conjugates a transform: S * M * S^-1 keeps M's linear part and scales
    // its translation.
    m.m[12] *= factor, m.m[13] *= factor, m.m[14] *= factor;
}

void scale_vec(source::Vec3& v, float factor)
{
    v.x *= factor, v.y *= factor, v.z *= factor;
}

} // namespace

std::string unit_words(double metres)
{
    for (const NamedUnit& unit : kUnits)
        if (std::fabs(metres - unit.metres) <= 1e-9 * unit.metres)
            return unit.plural;
    char text[64];
    std::snprintf(text, sizeof text, "units of %g m", metres);
    return text;
}

double metres_per_named_unit(const std::string& name)
{
    for (const NamedUnit& unit : kUnits)
        if (name == unit.name)
            return unit.metres;
    return 0;
}

double output_length_factor(const source::Description& description, const ImportOptions& options)
{
    // Assimp presents a COLLADA scene in metres already: it scales the scene's root node by
    // <unit>, and the host bakes that scale as it bakes any (importnodes.h).
    const double metres = description.format == source::Format::collada ? 1.0 : description.metres_per_unit;
    return metres / options.metres_per_output_unit * options.length_scale;
}

void scale_lengths(source::Description& description, double factor)
{
    const float f = float(factor);
    for (source::Node& node : description.nodes)
    {
        scale_matrix_translation(node.matrix, f);
        scale_vec(node.translation, f);
    }
    for (source::Mesh& mesh : description.meshes)
        for (source::Primitive& primitive : mesh.primitives)
            for (source::Vec3& p : primitive.positions)
                scale_vec(p, f);
    for (source::Skin& skin : description.skins)
        for (source::Mat4& m : skin.inverse_bind)
            scale_matrix_translation(m, f);
    // A translation curve's values and, for a cubic curve, its tangents are all lengths.
    for (source::Clip& clip : description.clips)
        for (source::Curve& curve : clip.curves)
            if (curve.path == source::Path::translation)
                for (float& value : curve.values)
                    value *= f;
}

std::string units_note(const source::Description& description, const ImportOptions& options)
{
    std::string note;
    const std::string to = unit_words(options.metres_per_output_unit);
    const bool converted = std::fabs(description.metres_per_unit - options.metres_per_output_unit) >
                           1e-9 * options.metres_per_output_unit;
    if (!description.unit_declared && description.format != source::Format::gltf)
        note = "the file declares no length unit: taken as metres" +
               (converted ? "; lengths converted to " + to : std::string());
    else if (converted)
        note = "lengths converted from " + unit_words(description.metres_per_unit) + " to " + to;
    else if (description.format != source::Format::gltf)
        note = "lengths in " + to + " as the file declares them";
    if (options.length_scale != 1.0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "lengths multiplied by %g (--scale)", options.length_scale);
        note += (note.empty() ? "" : "; ") + std::string(text);
    }
    return note;
}
