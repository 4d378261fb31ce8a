/*
 * Draws a recorded scene as a sheet: the bind pose, then the clip at even times. For each moment a
 * SourcePlacer supplies positions, which figure_at gathers into a Figure. The clip is gone through
 * twice, first to grow the box that the one camera is made from, then to draw the cells with that
 * camera.
 */
#include "host/tools/sourcepreview.h"

#include "host/tools/sheet.h"
#include "host/tools/sourceplace.h"

#include <algorithm>

namespace
{

// The skin's joints in node order (parents first), each with its nearest ancestor among them.
struct JointTree
{
    std::vector<size_t> order; // indices into Skin::joints
    std::vector<int> parent;   // per entry of order: an earlier entry, or -1
};

// Sorts the joints by node, then climbs from each one's node until it meets another joint,
// stepping over nodes outside the skin. Searching the earlier entries is enough because parents
// come first. For joints on nodes 7, 3, 5, where 7 hangs from 5, 5 from 4 and 4 from 3, order is
// 1, 2, 0 and parent is -1, 0, 1.
JointTree joint_tree(const source::Description& d, const source::Skin& skin)
{
    JointTree tree;
    for (size_t j = 0; j < skin.joints.size(); ++j)
        tree.order.push_back(j);
    std::sort(tree.order.begin(), tree.order.end(),
              [&](size_t a, size_t b) { return skin.joints[a] < skin.joints[b]; });
    for (size_t i = 0; i < tree.order.size(); ++i)
    {
        int found = -1;
        for (int n = d.nodes[size_t(skin.joints[tree.order[i]])].parent; n >= 0 && found < 0;
             n = d.nodes[size_t(n)].parent)
            for (size_t k = 0; k < i && found < 0; ++k)
                if (skin.joints[tree.order[k]] == n)
                    found = int(k);
        tree.parent.push_back(found);
    }
    return tree;
}

Figure figure_at(const SourceRecord& record, const SourcePlacer& placer)
{
    const source::Description& d = *record.description;
    Figure figure;
    for (const SkinWeld& weld : record.skins)
    {
        const source::Node& node = d.nodes[size_t(weld.node)];
        Figure::Surface surface;
        for (size_t p : weld.primitives)
        {
            const source::Primitive& primitive = d.meshes[size_t(node.mesh)].primitives[p];
            // The primitives share one vertex list but count their indices from zero. After 100
            // earlier vertices, index 5 becomes 105.
            const auto base = std::uint32_t(surface.vertices.size());
            for (size_t v = 0; v < primitive.positions.size(); ++v)
                surface.vertices.push_back(placer.vertex(weld.node, primitive, v));
            // One or two indices left at the end make no triangle and are dropped.
            for (size_t i = 0; i + 2 < primitive.indices.size(); i += 3)
                surface.triangles.push_back({base + primitive.indices[i], base + primitive.indices[i + 1],
                                             base + primitive.indices[i + 2]});
        }
        figure.surfaces.push_back(std::move(surface));
        const JointTree tree = joint_tree(d, d.skins[size_t(node.skin)]);
        Figure::Skeleton skeleton;
        // Joints go in by tree order, since tree.parent holds positions in that order and not
        // indices into the skin.
        for (size_t i = 0; i < tree.order.size(); ++i)
            skeleton.joints.push_back(placer.joint(weld.node, tree.order[i]));
        skeleton.parent = tree.parent;
        figure.skeletons.push_back(std::move(skeleton));
    }
    return figure;
}

} // namespace

RgbImage draw_source_preview(const SourceRecord& record, const SourcePreviewOptions& options)
{
    const source::Description& d = *record.description;
    // An index that is negative or past the end counts as no clip, and the sheet then has the bind
    // pose alone.
    const bool clip = record.clip >= 0 && size_t(record.clip) < d.clips.size();
    const double length = clip ? d.clips[size_t(record.clip)].end - d.clips[size_t(record.clip)].start : 0;
    const std::string name = clip ? d.clips[size_t(record.clip)].name : "";

    // Framed on the bind pose and the clip at 65 times over its length, as the export's sheet is.
    const Figure bind = figure_at(record, SourcePlacer(record, true, 0));
    Box box;
    auto add_figure = [&](const Figure& figure)
    {
        // Only mesh vertices widen the box; joints do not.
        for (const Figure::Surface& surface : figure.surfaces)
            for (const Vec3& p : surface.vertices)
                box.add(p);
    };
    add_figure(bind);
    // Independent of options.frames, so asking for more or fewer pictures does not change the
    // framing.
    constexpr int framing_steps = 64;
    if (clip)
        for (int i = 0; i <= framing_steps; ++i)
            add_figure(figure_at(record, SourcePlacer(record, false, length * i / framing_steps)));
    const Camera camera = make_camera(box, options.view, options.cell_width, options.cell_height);

    const int cells = 1 + (clip ? options.frames : 0);
    RgbImage sheet;
    Sheet layout(sheet, cells, options.cell_width, options.cell_height);
    for (int i = 0; i < cells; ++i)
    {
        Cell cell = layout.cell(i);
        if (i == 0)
        {
            draw_figure(bind, camera, cell);
            draw_label(cell, cell_label("", 0));
            continue;
        }
        const int frame = i - 1;
        // Both ends of the clip are shown: 8 frames over 1.4 seconds stand 0.2 apart, from 0 to
        // 1.4. A single frame shows the start and avoids dividing by zero.
        const double seconds = options.frames > 1 ? length * frame / (options.frames - 1) : 0;
        draw_figure(figure_at(record, SourcePlacer(record, false, seconds)), camera, cell);
        // A clip without a name (glTF allows it) goes by its index.
        draw_label(cell, cell_label(name.empty() ? "clip " + std::to_string(record.clip) : name,
                                    float(seconds * 1000)));
    }
    return sheet;
}
