#include "host/import/reshape/motionframe.h"

#include "host/import/description/sceneerror.h"
#include "host/import/description/sourcemath.h"
#include "host/import/reshape/importunits.h"

#include <cmath>

namespace
{

// A file's unit as known for the conversion: glTF's is the metre by definition.
bool unit_known(const source::Description& d)
{
    return d.unit_declared || d.format == source::Format::gltf;
}

std::string unit_of(const source::Description& d)
{
    return unit_known(d) ? unit_words(d.metres_per_unit) : "no declared unit";
}

bool same_length(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::max(a, b);
}

// The factor taking the motion's lengths into the character's unit.
double length_factor(const source::Description& motion, const source::Description& character)
{
    const bool known = unit_known(motion), character_known = unit_known(character);
    if (known == character_known)
        return motion.metres_per_unit / character.metres_per_unit;
    const source::Description& declared = known ? motion : character;
    if (same_length(declared.metres_per_unit, 1.0))
        return 1.0;
    throw SceneError(motion.path + " (" + unit_of(motion) + ") and " + character.path + " (" +
                     unit_of(character) +
                     "): cannot tell how to convert the motion's lengths to the character's; declare "
                     "the unit in the file that has none");
}

const char* up_words(source::Up up)
{
    return up == source::Up::y ? "Y up" : up == source::Up::z ? "Z up" : "neither Y nor Z up";
}

// The turn between the two files' axes: +1 takes a Y-up file's values to Z up, -1 the
// reverse, 0 none.
int axis_turn(const source::Description& motion, const source::Description& character)
{
    if (motion.up == character.up)
        return 0;
    if (motion.up == source::Up::other || character.up == source::Up::other)
        throw SceneError(motion.path + " (" + up_words(motion.up) + ") and " + character.path + " (" +
                         up_words(character.up) +
                         "): cannot turn the motion into the character's axes; export both with one up axis");
    return motion.up == source::Up::y ? 1 : -1;
}

// Rotation about X by a quarter turn: (x, y, z) to (x, -z, y) for +1, back for -1.
void turn_vector(float* v, int turn)
{
    const float y = v[1], z = v[2];
    v[1] = turn > 0 ? -z : z;
    v[2] = turn > 0 ? y : -y;
}

// Conjugating a diagonal scale by the quarter turn swaps its Y and Z factors.
void turn_scale(float* v)
{
    std::swap(v[1], v[2]);
}

source::Mat4 turn_matrix(int turn)
{
    source::Mat4 r; // columns: the images of X, Y and Z
    r.m[5] = 0, r.m[6] = turn > 0 ? 1.0f : -1.0f;
    r.m[9] = turn > 0 ? -1.0f : 1.0f, r.m[10] = 0;
    return r;
}

void convert_node(source::Node& node, int turn, float factor)
{
    if (turn != 0)
    {
        const source::Mat4 r = turn_matrix(turn), r_inverse = turn_matrix(-turn);
        node.matrix = source::multiply(r, source::multiply(node.matrix, r_inverse));
        turn_vector(&node.translation.x, turn);
        turn_vector(&node.rotation.x, turn); // a quaternion's vector part turns as a vector
        turn_scale(&node.scale.x);
    }
    node.matrix.m[12] *= factor, node.matrix.m[13] *= factor, node.matrix.m[14] *= factor;
    node.translation.x *= factor, node.translation.y *= factor, node.translation.z *= factor;
}

// Every value group of the curve (a key, or a cubic key's tangents: all linear in the value).
void convert_curve(source::Curve& curve, int turn, float factor)
{
    const size_t width = curve.path == source::Path::rotation ? 4 : 3;
    for (size_t at = 0; at + width <= curve.values.size(); at += width)
    {
        float* v = &curve.values[at];
        if (turn != 0)
            curve.path == source::Path::scale ? turn_scale(v) : turn_vector(v, turn);
        if (curve.path == source::Path::translation)
            v[0] *= factor, v[1] *= factor, v[2] *= factor;
    }
}

} // namespace

source::Description motion_in_frame_of(const source::Description& motion,
                                       const source::Description& character, std::string& note)
{
    const double factor = length_factor(motion, character);
    const int turn = axis_turn(motion, character);
    source::Description converted = motion;
    converted.up = character.up;
    converted.metres_per_unit = character.metres_per_unit;
    converted.unit_declared = character.unit_declared;
    const bool scaled = !same_length(factor, 1.0);
    for (source::Node& node : converted.nodes)
        convert_node(node, turn, scaled ? float(factor) : 1.0f);
    for (source::Clip& clip : converted.clips)
        for (source::Curve& curve : clip.curves)
            convert_curve(curve, turn, scaled ? float(factor) : 1.0f);
    note.clear();
    if (scaled)
        note = "the motion's lengths converted from " + unit_of(motion) + " to " + unit_of(character) +
               " (the character's)";
    if (turn != 0)
        note += std::string(note.empty() ? "" : "; ") + "the motion turned from " + up_words(motion.up) +
                " to " + up_words(character.up) + " (the character's)";
    return converted;
}

double motion_world_ratio(const source::Description& motion, const source::Description& character)
{
    // World length per local length: 1, or a COLLADA file's unit held by its top node.
    auto world_per_local = [](const source::Description& d)
    { return d.format == source::Format::collada ? d.metres_per_unit : 1.0; };
    // The motion's locals are in the character's unit once converted; its world was
    // world_per_local(motion) of them, the character's is world_per_local(character).
    return world_per_local(character) / world_per_local(motion);
}
