#include "host/tools/sceneinfo.h"

#include "host/import/description/sceneerror.h"
#include "host/import/json/jsonscene.h"
#include "host/scene/physique.h"
#include "host/scene/scenecontrol.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// The exporter's limit: vertex indices are 16 bits.
constexpr size_t kMaxExportVertices = 65536;
constexpr TimeValue kGridStep = 160;

SceneMesh* mesh_of(const SceneNode& node)
{
    auto* derived = dynamic_cast<SceneDerivedObject*>(node.object());
    Object* below = derived ? derived->GetObjRef() : node.object();
    auto* tri = dynamic_cast<SceneTriObject*>(below);
    return tri ? &tri->mesh() : nullptr;
}

// The distinct texture coordinates among a vertex's corners (equal values count once, as the
// exporter compares values). A vertex has a handful of corners: each is compared with those
// before it, and a vertex with very many is sorted instead.
size_t distinct_values(std::pair<float, float>* first, std::pair<float, float>* last)
{
    const size_t count = size_t(last - first);
    if (count > 32)
    {
        std::sort(first, last);
        return size_t(std::unique(first, last) - first);
    }
    size_t distinct = 0;
    for (size_t i = 0; i < count; ++i)
        distinct += std::find(first, first + i, first[i]) == first + i ? 1 : 0;
    return distinct;
}

// Vertices after the exporter splits each by its corners' texture coordinates.
size_t split_vertex_count(const SceneMesh& mesh)
{
    if (!mesh.has_texture_faces || mesh.texture_faces.size() != mesh.faces.size())
        return mesh.vertices.size();
    // Each vertex's texture vertices, the first one held beside the vertex and any other in a
    // short list of its own (the seams': few per vertex), in one pass over the corners; then
    // the values of a vertex with several are compared. A vertex no corner uses is still one,
    // and one whose corners have no texture coordinate is none. (The texture vertices are
    // finite numbers: the description's are checked, so equal indices and equal values agree.)
    const size_t vertices = mesh.vertices.size();
    constexpr unsigned unused = ~0u, no_value = ~0u - 1;
    constexpr int end = -1;
    struct Other
    {
        unsigned texture;
        int next;
    };
    std::vector<unsigned> first(vertices, unused);
    std::vector<int> others_of(vertices, end);
    std::vector<Other> others;
    std::vector<std::tuple<unsigned, float, float>> strays; // corners of no vertex of the mesh
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        for (int c = 0; c < 3; ++c)
        {
            const unsigned v = mesh.faces[f].v[c];
            const unsigned t = mesh.texture_faces[f].t[c];
            const bool valued = t < mesh.texture_vertices.size();
            if (v >= vertices)
            {
                if (valued)
                    strays.emplace_back(v, mesh.texture_vertices[t].x, mesh.texture_vertices[t].y);
                continue;
            }
            unsigned& known = first[v];
            if (known == unused || known == no_value)
            {
                known = valued ? t : no_value;
                continue;
            }
            if (!valued || known == t)
                continue;
            int* link = &others_of[v];
            while (*link != end && others[size_t(*link)].texture != t)
                link = &others[size_t(*link)].next;
            if (*link == end)
            {
                *link = int(others.size());
                others.push_back({t, end});
            }
        }
    size_t split = 0;
    std::vector<std::pair<float, float>> values;
    for (size_t v = 0; v < vertices; ++v)
    {
        if (first[v] == no_value)
            continue;
        if (others_of[v] == end)
        {
            ++split;
            continue;
        }
        values.clear();
        values.emplace_back(mesh.texture_vertices[first[v]].x, mesh.texture_vertices[first[v]].y);
        for (int k = others_of[v]; k != end; k = others[size_t(k)].next)
            values.emplace_back(mesh.texture_vertices[others[size_t(k)].texture].x,
                                mesh.texture_vertices[others[size_t(k)].texture].y);
        split += distinct_values(values.data(), values.data() + values.size());
    }
    std::sort(strays.begin(), strays.end());
    return split + size_t(std::unique(strays.begin(), strays.end()) - strays.begin());
}

size_t material_count(const SceneMesh& mesh)
{
    std::set<MtlID> ids;
    for (const Face& face : mesh.faces)
        ids.insert(face.getMatID());
    return ids.size();
}

template <class Controller> void add_key_times(const Controller* controller, std::vector<TimeValue>& times)
{
    if (controller)
        for (const auto& key : controller->keys())
            times.push_back(key.time);
}

// Key times the exporter would write for a bone over the scene's range: the range's ends and
// every key on the 30 Hz grid (the keys the import made, or where it did not bake, planned).
// Counted from the keys, not by stepping through the range: a range of 2^31 ticks is 13
// million grid times, and the exporter's own work grows with the keys alone.
size_t exported_keys(SceneNode& bone, Interval range, const ImportReport& report)
{
    Control* control = bone.GetTMController();
    if (!control || !control->GetPositionController())
        return 0;
    std::vector<TimeValue> times{range.Start(), range.End()};
    if (report.keys_baked)
    {
        if (auto* transform = dynamic_cast<TransformController*>(control))
        {
            add_key_times(transform->position(), times);
            add_key_times(transform->rotation(), times);
            add_key_times(transform->scale(), times);
        }
    }
    else if (auto planned = report.planned_keys.find(&bone); planned != report.planned_keys.end())
        times.insert(times.end(), planned->second.begin(), planned->second.end());
    const int64_t start = range.Start(), end = range.End();
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return size_t(std::count_if(times.begin(), times.end(),
                                [&](TimeValue t)
                                { return t >= start && t <= end && (int64_t(t) - start) % kGridStep == 0; }));
}

void summarise_node(SceneNode& node, int parent, const std::set<const SceneNode*>& bones, SceneSummary& out)
{
    // Iterative, parents first: a skeleton thousands of nodes deep must not exhaust the stack.
    std::vector<std::pair<SceneNode*, int>> pending{{&node, parent}};
    while (!pending.empty())
    {
        auto [next, up] = pending.back();
        pending.pop_back();
        NodeSummary entry;
        entry.name = next->name();
        entry.parent = up;
        entry.kind = find_skin(*next)         ? NodeSummary::Kind::skinned_mesh
                     : bones.count(next) != 0 ? NodeSummary::Kind::bone
                                              : NodeSummary::Kind::plain;
        const int index = int(out.nodes.size());
        out.nodes.push_back(entry);
        const std::vector<SceneNode*>& children = next->children();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, index);
    }
}

// The box of the mesh's vertices placed by its node at rest: an imported skinned mesh is
// stored in world space at its bind pose, its node at the origin.
void add_bounds(const SceneMesh& mesh, const Matrix3& placement, SkinnedMeshSummary& out)
{
    for (const Point3& stored : mesh.vertices)
    {
        const Point3 p = stored * placement;
        if (!out.has_bounds)
            out.low = out.high = p;
        out.low = {std::min(out.low.x, p.x), std::min(out.low.y, p.y), std::min(out.low.z, p.z)};
        out.high = {std::max(out.high.x, p.x), std::max(out.high.y, p.y), std::max(out.high.z, p.z)};
        out.has_bounds = true;
    }
}

// A scene a reader imported, which the simplifier can bring under the limit (a JSON scene states
// its meshes as the host holds them, and its report names no length unit).
bool imported(const ImportReport& report)
{
    return !report.length_unit.empty();
}

bool is_merged(const SceneNode& node, const ImportReport& report)
{
    return std::any_of(report.merged.begin(), report.merged.end(),
                       [&](const MergedMesh& merged) { return merged.into == node.name(); });
}

SkinnedMeshSummary summarise_mesh(SceneNode& node, const std::set<const SceneNode*>& bones, Interval range,
                                  const ImportReport& report)
{
    SkinnedMeshSummary out;
    out.node = node.name();
    PhysiqueModifier* skin = find_skin(node);
    out.keys_low = SIZE_MAX;
    for (const SceneNode* bone : bones)
        if (skin->has_bind(const_cast<SceneNode*>(bone)))
        {
            ++out.bones;
            const size_t keys = exported_keys(*const_cast<SceneNode*>(bone), range, report);
            out.keys_low = std::min(out.keys_low, keys);
            out.keys_high = std::max(out.keys_high, keys);
        }
    if (!out.bones)
        out.keys_low = 0;
    if (const SceneMesh* mesh = mesh_of(node))
    {
        add_bounds(*mesh, node.GetNodeTM(0), out);
        out.vertices = mesh->vertices.size();
        out.triangles = mesh->faces.size();
        out.split_vertices = split_vertex_count(*mesh);
        out.materials = material_count(*mesh);
    }
    if (out.triangles == 0)
        out.refused = "the skinned mesh has no triangles";
    else if (out.split_vertices > kMaxExportVertices)
        out.refused =
            std::to_string(out.split_vertices) + " vertices after texture splitting, more than 65,536" +
            (is_merged(node, report) ? " (merged meshes: --separate-meshes, or choose them with --mesh)"
                                     : "") +
            (imported(report) ? "; " + under_limit_hint(out.split_vertices) : "");
    return out;
}

} // namespace

PhysiqueModifier* find_skin(const SceneNode& node)
{
    auto* derived = dynamic_cast<SceneDerivedObject*>(node.object());
    if (!derived)
        return nullptr;
    for (int i = 0; i < derived->NumModifiers(); ++i)
        if (auto* skin = dynamic_cast<PhysiqueModifier*>(derived->GetModifier(i)))
            return skin;
    return nullptr;
}

void require_skinned_mesh(const std::string& path, const Scene& scene, const source::Description* description)
{
    Scene& nodes = const_cast<Scene&>(scene); // the accessors are not const; nothing is changed
    for (size_t i = 0; i < nodes.node_count(); ++i)
        if (find_skin(nodes.node(i)))
            return;
    if (description && description->meshes.empty() && !description->clips.empty())
        throw SceneError(path +
                         ": no skinned mesh to export: the file holds a skeleton and clips but no mesh, "
                         "as a motion library does; put its motion on a character with --skeleton "
                         "CHARACTER (quorv export " +
                         path + " --skeleton CHARACTER -o OUT.vna)");
    throw SceneError(path + ": no skinned mesh to export (only skinned meshes are exported)");
}

std::string motion_file_contents(size_t nodes, size_t clips)
{
    return "a skeleton of " + std::to_string(nodes) + (nodes == 1 ? " node" : " nodes") + " and " +
           std::to_string(clips) + (clips == 1 ? " clip" : " clips");
}

void require_merged_meshes_fit(const std::string& path, const Scene& scene, const ImportReport& report)
{
    Scene& nodes = const_cast<Scene&>(scene); // the accessors are not const; nothing is changed
    for (const MergedMesh& merged : report.merged)
        for (size_t i = 0; i < nodes.node_count(); ++i)
        {
            SceneNode& node = nodes.node(i);
            const SceneMesh* mesh = find_skin(node) && node.name() == merged.into ? mesh_of(node) : nullptr;
            const size_t count = mesh ? split_vertex_count(*mesh) : 0;
            if (count <= kMaxExportVertices)
                continue;
            std::string names;
            for (const std::string& name : merged.meshes)
                names += (names.empty() ? "" : ", ") + name;
            throw MeshLimitError(path + ": the meshes " + names + " merged into one (skeleton " +
                                 merged.skeleton + ") have " + std::to_string(count) +
                                 " vertices after texture splitting, more than the 65,536 a mesh holds: " +
                                 under_limit_hint(count) +
                                 ", --separate-meshes writes one mesh each (the engine reads the first bone "
                                 "tree only), or --mesh PATTERN chooses the meshes (--mesh '!*_LOD1')");
        }
}

void require_imported_meshes_fit(const std::string& path, const Scene& scene)
{
    Scene& nodes = const_cast<Scene&>(scene); // the accessors are not const; nothing is changed
    for (size_t i = 0; i < nodes.node_count(); ++i)
    {
        SceneNode& node = nodes.node(i);
        const SceneMesh* mesh = find_skin(node) ? mesh_of(node) : nullptr;
        // Every corner its own vertex, and every vertex besides, is the most there can be: a
        // mesh that fits so is not counted.
        if (!mesh || 3 * mesh->faces.size() + mesh->vertices.size() <= kMaxExportVertices)
            continue;
        const size_t count = split_vertex_count(*mesh);
        if (count > kMaxExportVertices)
            throw MeshLimitError(path + ": " + node.name() + " has " + std::to_string(count) +
                                 " vertices after texture splitting, more than the 65,536 a mesh holds: " +
                                 under_limit_hint(count));
    }
}

SceneSummary summarise_scene(const Scene& const_scene, const ImportReport& report)
{
    Scene& scene = const_cast<Scene&>(const_scene); // the accessors are not const; nothing is changed
    SceneSummary out;
    std::vector<SceneNode*> skinned;
    std::set<const SceneNode*> bones;
    for (size_t i = 0; i < scene.node_count(); ++i)
        if (PhysiqueModifier* skin = find_skin(scene.node(i)))
        {
            skinned.push_back(&scene.node(i));
            for (size_t j = 0; j < scene.node_count(); ++j)
                if (skin->has_bind(&scene.node(j)))
                    bones.insert(&scene.node(j));
        }
    for (SceneNode* child : scene.root().children())
        summarise_node(*child, -1, bones, out);
    const Interval range = scene.GetAnimRange();
    for (SceneNode* node : skinned)
        out.meshes.push_back(summarise_mesh(*node, bones, range, report));
    out.clips = report.clips;
    out.chosen_clip = report.chosen_clip;
    out.range_start = double(range.Start()) / TIME_TICKSPERSEC;
    out.range_end = double(range.End()) / TIME_TICKSPERSEC;
    out.notes = report.notes;
    out.no_mesh = report.no_mesh;
    out.warnings = report.warnings;
    if (!report.dropped.scaled_line.empty())
        out.warnings.push_back(report.dropped.scaled_line);
    out.warnings.insert(out.warnings.end(), report.clip_warnings.begin(), report.clip_warnings.end());
    out.length_unit = report.length_unit;
    for (const std::string& root : report.skeletons)
        out.skeletons.push_back({root, {}});
    return out;
}

std::string describe_scene(const std::string& path, const Scene& scene, const ImportReport& report,
                           const InfoView& view)
{
    return describe_summary(path, summarise_scene(scene, report), view);
}
