#include "host/tools/preview.h"

#include "host/tools/check.h"
#include "host/tools/pose.h"
#include "host/tools/raster.h"
#include "host/tools/writtenfile.h"
#include "vornak/animobj.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

constexpr Rgb sheet_colour{24, 24, 28};
constexpr Rgb bind_background{58, 62, 74};
constexpr Rgb frame_background{44, 46, 54};
constexpr Rgb bone_colour{255, 150, 40};
constexpr Rgb joint_colour{255, 225, 90};
constexpr int gap = 2; // pixels between pictures

// The fixed view: screen right, screen up and the direction away from the viewer.
struct Camera
{
    Vec3 right, up, forward;
    float centre_x = 0, centre_y = 0, scale = 1;
    int width = 0, height = 0;

    ScreenPoint project(const Vec3& p) const
    {
        const float sx = dot(p, right), sy = dot(p, up);
        return {float(width) * 0.5f + (sx - centre_x) * scale, float(height) * 0.5f - (sy - centre_y) * scale,
                dot(p, forward)};
    }
    static float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
};

Camera make_camera(const Box& box, int width, int height)
{
    // Turned 30 degrees about Z and tilted 15 degrees down: depth shows without hiding the
    // front. Written out as constants so no platform's sin and cos can change a pixel.
    const float cos_yaw = 0.8660254f, sin_yaw = 0.5f;
    const float cos_pitch = 0.9659258f, sin_pitch = 0.2588190f;
    Camera camera;
    camera.right = {cos_yaw, sin_yaw, 0};
    const Vec3 level_forward{-sin_yaw, cos_yaw, 0};
    camera.forward = {level_forward[0] * cos_pitch, level_forward[1] * cos_pitch, -sin_pitch};
    camera.up = {level_forward[0] * sin_pitch, level_forward[1] * sin_pitch, cos_pitch};
    camera.width = width;
    camera.height = height;
    if (box.empty)
        return camera;
    float lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vec3 p{corner & 1 ? box.max[0] : box.min[0], corner & 2 ? box.max[1] : box.min[1],
                     corner & 4 ? box.max[2] : box.min[2]};
        const float x = Camera::dot(p, camera.right), y = Camera::dot(p, camera.up);
        lo_x = corner ? std::min(lo_x, x) : x;
        hi_x = corner ? std::max(hi_x, x) : x;
        lo_y = corner ? std::min(lo_y, y) : y;
        hi_y = corner ? std::max(hi_y, y) : y;
    }
    camera.centre_x = (lo_x + hi_x) * 0.5f;
    camera.centre_y = (lo_y + hi_y) * 0.5f;
    const float span = std::max({hi_x - lo_x, (hi_y - lo_y) * float(width) / float(height), 1e-6f});
    camera.scale = 0.88f * float(width) / span; // a margin, so a moving limb stays in view a while
    return camera;
}

Rgb shade(const Vec3& a, const Vec3& b, const Vec3& c, const Camera& camera)
{
    const Vec3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    Vec3 n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float length = std::sqrt(Camera::dot(n, n));
    float lit = 0;
    if (length > 0)
    {
        // The light comes from the viewer's upper left, so the character's front is lit.
        Vec3 light{-camera.forward[0] + 0.5f * camera.up[0] - 0.3f * camera.right[0],
                   -camera.forward[1] + 0.5f * camera.up[1] - 0.3f * camera.right[1],
                   -camera.forward[2] + 0.5f * camera.up[2] - 0.3f * camera.right[2]};
        const float light_length = std::sqrt(Camera::dot(light, light));
        lit = std::fabs(Camera::dot(n, light)) / (length * light_length);
    }
    const float k = 0.22f + 0.78f * lit;
    return {std::uint8_t(205 * k), std::uint8_t(200 * k), std::uint8_t(190 * k)};
}

struct Pose
{
    std::vector<std::vector<RigidTransform>> world; // per mesh, per bone
};

void draw_pose(const MeshFile& file, const Pose& pose, const Camera& camera, Cell& cell)
{
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        const MeshFileMesh& mesh = file.mesh(m);
        const std::vector<Vec3> world = world_vertices(file, mesh, pose.world[size_t(m)]);
        std::vector<ScreenPoint> screen(world.size());
        for (size_t v = 0; v < world.size(); ++v)
            screen[v] = camera.project(world[v]);
        for (int t = 0; t < mesh.triangle_count; ++t)
        {
            const std::uint16_t* corner = file.triangle(mesh, t);
            cell.triangle(screen[corner[0]], screen[corner[1]], screen[corner[2]],
                          shade(world[corner[0]], world[corner[1]], world[corner[2]], camera));
        }
    }
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        const MeshFileMesh& mesh = file.mesh(m);
        const std::vector<RigidTransform>& bones = pose.world[size_t(m)];
        for (int b = 0; b < mesh.bone_count; ++b)
        {
            const MeshFileBone& bone = file.bone(mesh.first_bone + b);
            const ScreenPoint at = camera.project(bones[size_t(b)].translation);
            if (bone.parent >= 0)
            {
                const ScreenPoint up =
                    camera.project(bones[size_t(bone.parent - mesh.first_bone)].translation);
                cell.line(at.x, at.y, up.x, up.y, bone_colour);
            }
        }
        for (int b = 0; b < mesh.bone_count; ++b)
        {
            const ScreenPoint at = camera.project(bones[size_t(b)].translation);
            cell.dot(at.x, at.y, b == 0 ? 2 : 1, joint_colour);
        }
    }
}

// The clip's span in engine milliseconds: from the earliest first key of any tree's root to
// the latest last key.
void clip_span(const AnimFile& animation, float& start, float& end)
{
    bool any = false;
    start = end = 0;
    for (int t = 0; t < animation.tree_count(); ++t)
    {
        const AnimObj* root = animation.tree(t).engine;
        if (!root || root->keys().count() == 0)
            continue;
        const float first = float(root->keys().at(0).time);
        const float last = float(root->keys().at(root->keys().count() - 1).time);
        start = any ? std::min(start, first) : first;
        end = any ? std::max(end, last) : last;
        any = true;
    }
}

Pose pose_at(const MeshFile& file, const AnimFile* animation, float time_ms)
{
    Pose pose;
    int tree = 0;
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        const MeshFileMesh& mesh = file.mesh(m);
        std::vector<RigidTransform> keys;
        if (animation && mesh.first_bone >= 0 && tree < animation->tree_count() &&
            animation->tree(tree).engine)
            keys = key_transforms(*animation->tree(tree).engine, time_ms);
        if (mesh.first_bone >= 0)
            ++tree;
        pose.world.push_back(posed_world(file, mesh, keys));
    }
    return pose;
}

std::optional<WrittenFile> load_kind(const std::string& path, FileKind kind, ToolResult& result)
{
    try
    {
        WrittenFile file = load_written_file(path);
        if (file.kind != kind || file.status == MeshFile::unreadable)
        {
            result.errors.push_back(path + ": not " + (kind == FileKind::mesh ? "a mesh" : "an animation") +
                                    " file" +
                                    (file.problems().kept_count() > 0 && file.kind == kind
                                         ? ": " + describe_problem(file.problems().at(0))
                                         : ""));
            result.status = tool_unreadable;
            return std::nullopt;
        }
        return file;
    }
    catch (const UnreadableFile& e)
    {
        result.errors.push_back(e.what());
        result.status = tool_unreadable;
        return std::nullopt;
    }
}

} // namespace

ToolResult draw_preview(const PreviewOptions& options, RgbImage& sheet)
{
    ToolResult result;
    sheet = RgbImage{};
    std::optional<WrittenFile> mesh = load_kind(options.mesh, FileKind::mesh, result);
    std::optional<WrittenFile> animation;
    if (!options.animation.empty())
        animation = load_kind(options.animation, FileKind::animation, result);
    if (!mesh || (!options.animation.empty() && !animation))
        return result;
    const MeshFile& file = *mesh->mesh;
    const AnimFile* clip = animation ? animation->animation.get() : nullptr;
    if (clip)
    {
        const std::vector<std::string> misfit = fit_problems(file, *clip);
        if (!misfit.empty())
        {
            result.errors.push_back(options.animation + ": does not fit " + options.mesh + ": " + misfit[0] +
                                    " (see quorv check)");
            result.status = tool_found;
            return result;
        }
    }

    Box box;
    const Pose bind = pose_at(file, nullptr, 0);
    for (int m = 0; m < file.mesh_count(); ++m)
        for (const Vec3& p : world_vertices(file, file.mesh(m), bind.world[size_t(m)]))
            box.add(p);
    const Camera camera = make_camera(box, options.cell_width, options.cell_height);

    const int cells = 1 + (clip ? options.frames : 0);
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(cells)))));
    const int rows = (cells + columns - 1) / columns;
    sheet.width = columns * options.cell_width + (columns + 1) * gap;
    sheet.height = rows * options.cell_height + (rows + 1) * gap;
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height) * 3, 0);
    Cell(sheet, 0, 0, sheet.width, sheet.height, sheet_colour);

    float start = 0, end = 0;
    if (clip)
        clip_span(*clip, start, end);
    for (int i = 0; i < cells; ++i)
    {
        const int left = gap + (i % columns) * (options.cell_width + gap);
        const int top = gap + (i / columns) * (options.cell_height + gap);
        Cell cell(sheet, left, top, options.cell_width, options.cell_height,
                  i == 0 ? bind_background : frame_background);
        if (i == 0)
        {
            draw_pose(file, bind, camera, cell);
            continue;
        }
        const int frame = i - 1;
        const float time =
            options.frames > 1 ? start + (end - start) * float(frame) / float(options.frames - 1) : start;
        draw_pose(file, pose_at(file, clip, time), camera, cell);
    }
    return result;
}
