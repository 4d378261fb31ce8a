/*
 * Loads a mesh file and an optional animation file, rebuilds the figure at chosen moments and
 * draws one picture per moment into a single sheet. draw_preview checks that the files fit before
 * posing, since pose_at pairs bones with keys by position alone. It then finds the clip's span,
 * fixes a camera from a box around the sampled motion, and turns each Pose into a Figure to draw.
 * Failures to load or fit go into the ToolResult and end the work before any drawing.
 */
#include "host/tools/preview.h"

#include "host/tools/check.h"
#include "host/tools/pose.h"
#include "host/tools/raster.h"
#include "host/tools/sheet.h"
#include "host/tools/writtenfile.h"
#include "vornak/animobj.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

// Holds an entry for each mesh of the file, even one without bones, because figure_of and
// framing_box index it by mesh number.
struct Pose
{
    std::vector<std::vector<RigidTransform>> world; // per mesh, per bone
};

// What the engine shows of the files at one pose.
Figure figure_of(const MeshFile& file, const Pose& pose)
{
    Figure figure;
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        const MeshFileMesh& mesh = file.mesh(m);
        Figure::Surface surface;
        surface.vertices = world_vertices(file, mesh, pose.world[size_t(m)]);
        for (int t = 0; t < mesh.triangle_count; ++t)
        {
            const std::uint16_t* corner = file.triangle(mesh, t);
            surface.triangles.push_back({corner[0], corner[1], corner[2]});
        }
        figure.surfaces.push_back(std::move(surface));
        Figure::Skeleton skeleton;
        const std::vector<RigidTransform>& bones = pose.world[size_t(m)];
        for (int b = 0; b < mesh.bone_count; ++b)
        {
            const MeshFileBone& bone = file.bone(mesh.first_bone + b);
            // A joint is its bone's origin in world space, which is the translation of the world
            // transform. Its parent is renumbered from the file to this mesh, with -1 for a root.
            skeleton.joints.push_back(bones[size_t(b)].translation);
            skeleton.parent.push_back(bone.parent >= 0 ? bone.parent - mesh.first_bone : -1);
        }
        figure.skeletons.push_back(std::move(skeleton));
    }
    return figure;
}

// The clip's span in engine milliseconds: from the earliest first key of any bone to the
// latest last key. Not the roots' alone: a still root keeps two keys near the clip's end
// (one step, then the clip's length), while the bones below it move all along.
void clip_span(const AnimFile& animation, float& start, float& end)
{
    // Without this flag a clip whose keys begin at 500 would keep the initial start of 0. If no
    // bone has a key, both ends stay 0.
    bool any = false;
    start = end = 0;
    for (int t = 0; t < animation.tree_count(); ++t)
    {
        if (!animation.tree(t).engine)
            continue;
        visit_depth_first(animation.tree(t).engine,
                          [&](const AnimObj* bone, int)
                          {
                              const Array<AnimKey>& keys = bone->keys();
                              if (keys.count() == 0)
                                  return;
                              const float first = float(keys.at(0).time);
                              const float last = float(keys.at(keys.count() - 1).time);
                              start = any ? std::min(start, first) : first;
                              end = any ? std::max(end, last) : last;
                              any = true;
                          });
    }
}

// Bone trees are matched to meshes in order, and a mesh without bones uses up no tree: if meshes 0
// and 2 have bones and mesh 1 has none, they take trees 0 and 1. Without an animation or an engine
// tree, keys stays empty and posed_world gives the bind pose.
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
        // Counted even when the tree had no engine object, so that later meshes keep their own
        // tree.
        if (mesh.first_bone >= 0)
            ++tree;
        pose.world.push_back(posed_world(file, mesh, keys));
    }
    return pose;
}

// The box the pictures are framed on: the bind pose and the clip at 65 times spread evenly
// over its span (the viewer page frames its pictures on the same box), so a figure that
// walks or jumps stays in every picture.
Box framing_box(const MeshFile& file, const AnimFile* clip, float start, float end)
{
    constexpr int steps = 64;
    Box box;
    auto add_pose = [&](const Pose& pose)
    {
        for (int m = 0; m < file.mesh_count(); ++m)
            for (const Vec3& p : world_vertices(file, file.mesh(m), pose.world[size_t(m)]))
                box.add(p);
    };
    add_pose(pose_at(file, nullptr, 0));
    // Both ends are included: a span of 0 to 640 is sampled every 10 ms, the last time at 640.
    if (clip)
        for (int i = 0; i <= steps; ++i)
            add_pose(pose_at(file, clip, start + (end - start) * (float(i) / float(steps))));
    return box;
}

// An UnreadableFile exception and a file that is unreadable or of another kind end alike: one
// error line, tool_unreadable and an empty optional. A file of the right kind with any other
// status is returned.
std::optional<WrittenFile> load_kind(const std::string& path, FileKind kind, ToolResult& result)
{
    try
    {
        WrittenFile file = load_written_file(path);
        if (file.kind != kind || file.status == MeshFile::unreadable)
        {
            result.errors.push_back(not_of_kind(file, kind));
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

std::string clip_name_of(const std::string& animation_path)
{
    const size_t slash = animation_path.find_last_of('/');
    std::string name = slash == std::string::npos ? animation_path : animation_path.substr(slash + 1);
    // The folder is already cut, so a dot in its name does not count. Only the last extension
    // goes, and a leading dot is kept: "a.b.vna" gives "a.b", while ".vna" stays whole.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

ToolResult draw_preview(const PreviewOptions& options, RgbImage& sheet)
{
    ToolResult result;
    sheet = RgbImage{};
    std::optional<WrittenFile> mesh = load_kind(options.mesh, FileKind::mesh, result);
    std::optional<WrittenFile> animation;
    if (!options.animation.empty())
        animation = load_kind(options.animation, FileKind::animation, result);
    // Tested after both loads, so that two bad files give two error lines.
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

    float start = 0, end = 0;
    if (clip)
        clip_span(*clip, start, end);
    const Pose bind = pose_at(file, nullptr, 0);
    // One camera serves all the cells, so the figure keeps its scale from picture to picture.
    const Camera camera = make_camera(framing_box(file, clip, start, end), options.view, options.cell_width,
                                      options.cell_height);
    const std::string name = clip ? clip_name_of(options.animation) : "";

    const int cells = 1 + (clip ? options.frames : 0);
    Sheet layout(sheet, cells, options.cell_width, options.cell_height);
    for (int i = 0; i < cells; ++i)
    {
        Cell cell = layout.cell(i);
        if (i == 0)
        {
            draw_figure(figure_of(file, bind), camera, cell);
            draw_label(cell, cell_label("", 0));
            continue;
        }
        const int frame = i - 1;
        // Dividing by frames - 1 puts a picture on both ends: 8 frames over 0 to 700 are 100 ms
        // apart. A single frame shows the start, which also avoids dividing by zero.
        const float time =
            options.frames > 1 ? start + (end - start) * float(frame) / float(options.frames - 1) : start;
        draw_figure(figure_of(file, pose_at(file, clip, time)), camera, cell);
        draw_label(cell, cell_label(name, time));
    }
    return result;
}
