// The walker's skeleton and its body: one box per bone (and a hand box on each forearm),
// sized to the bone, every vertex of a box bound to that box's bone.
#include "walker.h"

namespace walker
{
namespace
{

// The figure stands 1.82 m tall with its hips at 1 m, arms hanging at its sides.
constexpr Joint joint_table[joint_count] = {
    {"Hips", -1, {0.0f, 1.0f, 0.0f}},
    {"Spine", Hips, {0.0f, 0.1f, 0.0f}},
    {"Chest", Spine, {0.0f, 0.2f, 0.0f}},
    {"Neck", Chest, {0.0f, 0.2f, 0.0f}},
    {"Head", Neck, {0.0f, 0.08f, 0.0f}},
    {"LeftUpperArm", Chest, {0.23f, 0.16f, 0.0f}},
    {"LeftLowerArm", LeftUpperArm, {0.0f, -0.28f, 0.0f}},
    {"RightUpperArm", Chest, {-0.23f, 0.16f, 0.0f}},
    {"RightLowerArm", RightUpperArm, {0.0f, -0.28f, 0.0f}},
    {"LeftUpperLeg", Hips, {0.09f, -0.08f, 0.0f}},
    {"LeftLowerLeg", LeftUpperLeg, {0.0f, -0.42f, 0.0f}},
    {"LeftFoot", LeftLowerLeg, {0.0f, -0.42f, 0.0f}},
    {"RightUpperLeg", Hips, {-0.09f, -0.08f, 0.0f}},
    {"RightLowerLeg", RightUpperLeg, {0.0f, -0.42f, 0.0f}},
    {"RightFoot", RightLowerLeg, {0.0f, -0.42f, 0.0f}},
};

constexpr int cloth = 0;
constexpr int skin = 1;

// A box of the body, in bind-pose model space. The vertices on the plane y = blend_y (the
// ring at the joint) take a second influence, blend_joint with weight 0.25 against 0.75
// for the box's own joint, so the box's own joint stays the heaviest; the order in which
// the two are listed varies, so that "heaviest" and "first listed" differ.
struct Part
{
    int joint;
    std::array<float, 3> min;
    std::array<float, 3> max;
    int material;
    int blend_joint = -1;
    float blend_y = 0.0f;
    bool blend_listed_first = false;
};

constexpr Part mirrored(Part left, int joint, int blend_joint = -1)
{
    Part right = left;
    right.joint = joint;
    right.blend_joint = blend_joint;
    right.min[0] = -left.max[0];
    right.max[0] = -left.min[0];
    return right;
}

constexpr Part left_upper_arm{LeftUpperArm, {0.19f, 1.18f, -0.045f}, {0.27f, 1.50f, 0.045f}, cloth};
constexpr Part left_lower_arm{
    LeftLowerArm, {0.195f, 0.94f, -0.04f}, {0.265f, 1.18f, 0.04f}, cloth, LeftUpperArm, 1.18f, true};
constexpr Part left_hand{LeftLowerArm, {0.20f, 0.84f, -0.03f}, {0.26f, 0.94f, 0.03f}, skin};
constexpr Part left_upper_leg{LeftUpperLeg, {0.03f, 0.50f, -0.065f}, {0.15f, 0.92f, 0.065f}, cloth};
constexpr Part left_lower_leg{
    LeftLowerLeg, {0.04f, 0.08f, -0.055f}, {0.14f, 0.50f, 0.055f}, cloth, LeftUpperLeg, 0.50f, true};
constexpr Part left_foot{LeftFoot, {0.04f, 0.0f, -0.05f}, {0.14f, 0.08f, 0.18f}, cloth};

constexpr Part part_table[] = {
    {Hips, {-0.16f, 0.92f, -0.10f}, {0.16f, 1.10f, 0.10f}, cloth},
    {Spine, {-0.14f, 1.10f, -0.09f}, {0.14f, 1.30f, 0.09f}, cloth},
    {Chest, {-0.19f, 1.30f, -0.10f}, {0.19f, 1.50f, 0.10f}, cloth},
    {Neck, {-0.05f, 1.50f, -0.05f}, {0.05f, 1.58f, 0.05f}, skin, Chest, 1.50f, false},
    {Head, {-0.10f, 1.58f, -0.11f}, {0.10f, 1.82f, 0.11f}, skin},
    left_upper_arm,
    left_lower_arm,
    left_hand,
    mirrored(left_upper_arm, RightUpperArm),
    mirrored(left_lower_arm, RightLowerArm, RightUpperArm),
    mirrored(left_hand, RightLowerArm),
    left_upper_leg,
    left_lower_leg,
    left_foot,
    mirrored(left_upper_leg, RightUpperLeg),
    mirrored(left_lower_leg, RightLowerLeg, RightUpperLeg),
    mirrored(left_foot, RightFoot),
};

// A face of a box: outward normal n, and the directions r and u of the texture's s and t
// axes on it (r × u = n, so corners taken counter-clockwise in (s, t) are counter-clockwise
// seen from outside). Each box is unwrapped as a cross around its front face:
//
//             [top]
//     [left][front][right][back]
//            [bottom]
//
// so front shares an edge in texture space with left, right, top and bottom, and right
// with back; every other edge of the box is a seam. `offset` is the face's lower-left
// corner in the cross, in box extents (width along x, height along y, depth along z).
struct Face
{
    std::array<int, 3> n, r, u;
    std::array<int, 3> offset_s; // s offset = w * [0] + h * [1] + d * [2]
    std::array<int, 3> offset_t;
};

constexpr Face faces[] = {
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}},   // front (+z)
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}},  // right of the front (+x)
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 2}, {0, 0, 1}}, // back (-z)
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}},  // left of the front (-x)
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 1}},  // top (+y)
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}},  // bottom (-y)
};

// The atlas: one cell per part, row by row from the top left, each cross scaled uniformly
// to fit its cell inside a margin.
constexpr int atlas_columns = 5;
constexpr int atlas_rows = 4;
constexpr double atlas_margin = 0.05; // of a cell's size, on each side

static_assert(std::size(part_table) <= atlas_columns * atlas_rows);

double dot(const std::array<int, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double extent_along(const std::array<int, 3>& axis, const std::array<double, 3>& size)
{
    return axis[0] != 0 ? size[0] : axis[1] != 0 ? size[1] : size[2];
}

void add_part(Primitive& out, const Part& part, int cell)
{
    const std::array<double, 3> size = {double(part.max[0]) - part.min[0], double(part.max[1]) - part.min[1],
                                        double(part.max[2]) - part.min[2]};
    const double w = size[0], h = size[1], d = size[2];
    const double cross_s = 2 * d + 2 * w;
    const double cross_t = 2 * d + h;

    const double cell_s = 1.0 / atlas_columns;
    const double cell_t = 1.0 / atlas_rows;
    const double scale_s = cell_s * (1 - 2 * atlas_margin) / cross_s;
    const double scale_t = cell_t * (1 - 2 * atlas_margin) / cross_t;
    const double scale = scale_s < scale_t ? scale_s : scale_t;
    // Lower-left corner of the cross in (s, t), t up; the cell's row 0 is at the top.
    const int column = cell % atlas_columns;
    const int row = cell / atlas_columns;
    const double origin_s = cell_s * column + (cell_s - scale * cross_s) / 2;
    const double origin_t = 1.0 - cell_t * (row + 1) + (cell_t - scale * cross_t) / 2;

    for (const Face& face : faces)
    {
        const auto base = static_cast<std::uint16_t>(out.vertex_count());
        const double face_s = dot(face.offset_s, size);
        const double face_t = dot(face.offset_t, size);
        const double along_r = extent_along(face.r, size);
        const double along_u = extent_along(face.u, size);
        constexpr int corner_signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& sign : corner_signs)
        {
            bool blended = false;
            for (int axis = 0; axis < 3; ++axis)
            {
                const int direction = face.n[axis] + sign[0] * face.r[axis] + sign[1] * face.u[axis];
                const float coordinate = direction > 0 ? part.max[axis] : part.min[axis];
                out.positions.push_back(coordinate);
                out.normals.push_back(static_cast<float>(face.n[axis]));
                if (axis == 1 && part.blend_joint >= 0 && coordinate == part.blend_y)
                    blended = true;
            }
            const double s = origin_s + scale * (face_s + (sign[0] + 1) / 2 * along_r);
            const double t = origin_t + scale * (face_t + (sign[1] + 1) / 2 * along_u);
            out.uvs.push_back(static_cast<float>(s));
            out.uvs.push_back(static_cast<float>(1.0 - t));

            std::array<std::uint8_t, 4> influence = {static_cast<std::uint8_t>(part.joint), 0, 0, 0};
            std::array<float, 4> weight = {1.0f, 0.0f, 0.0f, 0.0f};
            if (blended)
            {
                const auto own = static_cast<std::uint8_t>(part.joint);
                const auto other = static_cast<std::uint8_t>(part.blend_joint);
                if (part.blend_listed_first)
                {
                    influence = {other, own, 0, 0};
                    weight = {0.25f, 0.75f, 0.0f, 0.0f};
                }
                else
                {
                    influence = {own, other, 0, 0};
                    weight = {0.75f, 0.25f, 0.0f, 0.0f};
                }
            }
            out.joint_indices.insert(out.joint_indices.end(), influence.begin(), influence.end());
            out.weights.insert(out.weights.end(), weight.begin(), weight.end());
        }
        for (int corner : {0, 1, 2, 0, 2, 3})
            out.indices.push_back(static_cast<std::uint16_t>(base + corner));
    }
}

} // namespace

std::span<const Joint> joints()
{
    return joint_table;
}

std::vector<float> inverse_bind_matrices()
{
    std::vector<std::array<float, 3>> world(std::size(joint_table));
    std::vector<float> matrices;
    for (std::size_t j = 0; j < std::size(joint_table); ++j)
    {
        const Joint& joint = joint_table[j];
        world[j] = joint.translation;
        if (joint.parent >= 0)
            for (int axis = 0; axis < 3; ++axis)
                world[j][axis] += world[static_cast<std::size_t>(joint.parent)][axis];
        // Column-major; the translation is the last column. 0 - x keeps a zero positive.
        const float m[16] = {
            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.0f - world[j][0], 0.0f - world[j][1], 0.0f - world[j][2],
            1};
        matrices.insert(matrices.end(), std::begin(m), std::end(m));
    }
    return matrices;
}

std::vector<Primitive> build_primitives()
{
    std::vector<Primitive> primitives(2);
    primitives[cloth].material = "Cloth";
    primitives[skin].material = "Skin";
    int cell = 0;
    for (const Part& part : part_table)
        add_part(primitives[static_cast<std::size_t>(part.material)], part, cell++);
    return primitives;
}

} // namespace walker
