/*
 * Writes a plain-text account of a scene and tests whether it holds a skinned mesh at all.
 * describe_scene first gathers the skinned nodes and the union of the bones they bind, because the
 * node tree is printed before the meshes and already labels both. Each skinned mesh is then
 * measured and sorted into exported or refused names, which are printed after the clips. Counts
 * are worked out from the scene and the import report; no export is run.
 */
#include "host/import/sceneinfo.h"

#include "host/import/json/jsonscene.h"
#include "host/scene/physique.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

namespace
{

// The exporter's limit: vertex indices are 16 bits.
constexpr size_t kMaxExportVertices = 65536;
// Ticks in one step of the 30 Hz grid: 30 steps of 160 make 4800 ticks a second.
constexpr TimeValue kGridStep = 160;
constexpr unsigned kAllKeys = KEYAT_POSITION | KEYAT_ROTATION | KEYAT_SCALE;

// %g keeps six significant digits and drops trailing zeros: 2.50 gives "2.5" and 2.0 gives "2".
// The longest such text fits well within 32 characters.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Only exactly 1 takes the singular, so zero reads "0 bones".
std::string count(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Looks one level below a derived object. Null when what lies there is not a triangle object, or
// the node has no object, so callers must test the result.
SceneMesh* mesh_of(const SceneNode& node)
{
    auto* derived = dynamic_cast<SceneDerivedObject*>(node.object());
    Object* below = derived ? derived->GetObjRef() : node.object();
    auto* tri = dynamic_cast<SceneTriObject*>(below);
    return tri ? &tri->mesh() : nullptr;
}

// Vertices after the exporter splits each by its corners' texture coordinates.
size_t split_vertex_count(const SceneMesh& mesh)
{
    // Without one texture face per face there is nothing to split by, and the plain vertex count
    // stands.
    if (!mesh.has_texture_faces || mesh.texture_faces.size() != mesh.faces.size())
        return mesh.vertices.size();
    std::set<std::pair<unsigned, unsigned>> pairs;
    // Marks the vertices some face uses; the rest have no corner and are added separately at the
    // end.
    std::vector<bool> used(mesh.vertices.size(), false);
    for (size_t f = 0; f < mesh.faces.size(); ++f)
        for (int c = 0; c < 3; ++c)
        {
            const unsigned v = mesh.faces[f].v[c];
            if (v < used.size())
                used[v] = true;
            if (mesh.texture_faces[f].t[c] < mesh.texture_vertices.size())
                pairs.insert({v, mesh.texture_faces[f].t[c]});
        }
    // Texture vertices of equal value count as one coordinate, as the exporter compares values.
    std::set<std::tuple<unsigned, float, float>> values;
    // A vertex with corners at (0.5, 0.5) and (0, 0.5) gives two entries; two texture indices that
    // both hold (0.5, 0.5) give one. Only x and y are compared.
    for (const auto& [v, t] : pairs)
        values.insert({v, mesh.texture_vertices[t].x, mesh.texture_vertices[t].y});
    // A vertex outside every face still counts once: four vertices with one textured triangle give
    // 3 + 1 = 4.
    return values.size() + size_t(std::count(used.begin(), used.end(), false));
}

// Counts distinct ids on the faces, so a material no face uses is left out and a mesh without
// faces has 0.
size_t material_count(const SceneMesh& mesh)
{
    std::set<MtlID> ids;
    for (const Face& face : mesh.faces)
        ids.insert(face.getMatID());
    return ids.size();
}

// Key times the exporter would write for a bone over the scene's range: the range's ends and
// every key on the 30 Hz grid (the keys the import made, or where it did not bake, planned).
size_t exported_keys(SceneNode& bone, Interval range, const ImportReport& report)
{
    size_t keys = 0;
    Control* control = bone.GetTMController();
    if (!control || !control->GetPositionController())
        return 0;
    // Plans are looked up by node address, and the binary search below needs each list of times in
    // ascending order. A bone with neither baked keys nor a plan is counted by the range's ends
    // alone.
    auto planned = report.planned_keys.find(&bone);
    // The grid starts at the range's start, not at tick 0. For a range of 0 to 800 with one baked
    // key at 320, six times are tried and three count: 0, 320 and 800.
    for (TimeValue t = range.Start(); t <= range.End(); t += kGridStep)
    {
        bool key = t == range.Start() || t == range.End();
        if (!key && report.keys_baked)
            key = control->IsKeyAtTime(t, kAllKeys);
        else if (!key && planned != report.planned_keys.end())
            key = std::binary_search(planned->second.begin(), planned->second.end(), t);
        keys += key ? 1 : 0;
    }
    return keys;
}

// Parents come before their children, two more spaces for each level. The skin test comes first,
// so a node that is both skinned and a bone is labelled as a skinned mesh.
void describe_tree(SceneNode& node, int depth, const std::set<const SceneNode*>& bones, std::string& text)
{
    text += std::string(size_t(depth) * 2 + 2, ' ') + node.name();
    if (find_skin(node))
        text += "  (skinned mesh)";
    else if (bones.count(&node))
        text += "  (bone)";
    text += "\n";
    for (SceneNode* child : node.children())
        describe_tree(*child, depth + 1, bones, text);
}

// The clips of the source, the imported one with its range.
std::string clip_lines(const ImportReport& report, Interval range)
{
    std::string text = "clips (" + std::to_string(report.clips.size()) + "):\n";
    for (size_t i = 0; i < report.clips.size(); ++i)
    {
        const ClipSummary& clip = report.clips[i];
        text += "  " + std::to_string(i) + " '" + clip.name + "': " + number(clip.seconds) + " s, " +
                count(clip.source_keys, "source key", "source keys") + " on " +
                count(clip.channels, "node", "nodes");
        // The tick range belongs to the scene, so it is shown only beside the chosen clip; an
        // index that matches no clip marks none.
        if (int(i) == report.chosen_clip)
            text += " (imported: ticks " + std::to_string(range.Start()) + " to " +
                    std::to_string(range.End()) + ")";
        text += "\n";
    }
    return text;
}

} // namespace

// The first skinning modifier by index wins. Only the node's own derived object is searched, not
// one nested beneath it.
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

// One skin anywhere is enough here; triangle and vertex limits are not looked at, so a scene that
// passes can still hold meshes describe_scene lists as refused.
void require_skinned_mesh(const std::string& path, const Scene& scene)
{
    Scene& nodes = const_cast<Scene&>(scene); // the accessors are not const; nothing is changed
    for (size_t i = 0; i < nodes.node_count(); ++i)
        if (find_skin(nodes.node(i)))
            return;
    throw SceneError(path + ": no skinned mesh to export (only skinned meshes are exported)");
}

std::string describe_scene(const std::string& path, const Scene& const_scene, const ImportReport& report)
{
    Scene& scene = const_cast<Scene&>(const_scene); // the accessors are not const; nothing is changed
    std::string text = path + "\n";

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

    text += "nodes (" + std::to_string(scene.node_count()) + "):\n";
    // The root itself is not listed; its children stand at depth 0.
    for (SceneNode* child : scene.root().children())
        describe_tree(*child, 0, bones, text);

    const Interval range = scene.GetAnimRange();
    std::vector<std::string> exported;
    std::vector<std::string> refused;
    text += "skinned meshes (" + std::to_string(skinned.size()) + "):\n";
    for (SceneNode* node : skinned)
    {
        PhysiqueModifier* skin = find_skin(*node);
        size_t joints = 0;
        // Starts at the largest value so that the first bone replaces it. With no bones it stays
        // there, which is why the key text below is written only when joints is not zero.
        size_t keys_low = SIZE_MAX;
        size_t keys_high = 0;
        // The set holds every skin's bones, so each is tested against this skin again. It is
        // ordered by address, which does no harm since only a count, a minimum and a maximum are
        // taken.
        for (const SceneNode* bone : bones)
            if (skin->has_bind(const_cast<SceneNode*>(bone)))
            {
                ++joints;
                const size_t keys = exported_keys(*const_cast<SceneNode*>(bone), range, report);
                keys_low = std::min(keys_low, keys);
                keys_high = std::max(keys_high, keys);
            }
        // A node can carry a skin over an object that is not a triangle mesh; the counts are then
        // 0 and the mesh is refused below.
        const SceneMesh* mesh = mesh_of(*node);
        const size_t vertices = mesh ? mesh->vertices.size() : 0;
        const size_t triangles = mesh ? mesh->faces.size() : 0;
        const size_t split = mesh ? split_vertex_count(*mesh) : 0;
        text += "  " + node->name() + ": " + count(vertices, "vertex", "vertices") + ", " +
                count(triangles, "triangle", "triangles") + ", " + count(joints, "bone", "bones") + ", " +
                count(mesh ? material_count(*mesh) : 0, "material", "materials") + ", " +
                std::to_string(split) + " after texture splitting";
        if (joints)
            text += ", " +
                    (keys_low == keys_high ? std::to_string(keys_high)
                                           : std::to_string(keys_low) + " to " + std::to_string(keys_high)) +
                    " keys per bone";
        text += "\n";
        // The split count is what is held to the limit, not the scene's own vertex count: 65,536
        // still passes, 65,537 is refused.
        if (!mesh || triangles == 0)
            refused.push_back(node->name() + ": the skinned mesh has no triangles");
        else if (split > kMaxExportVertices)
            refused.push_back(node->name() + ": " + std::to_string(split) +
                              " vertices after texture splitting, more than 65,536");
        else
            exported.push_back(node->name());
    }

    text += clip_lines(report, range);

    // Only for a scene with no skin at all; where skinned meshes exist but none can be exported,
    // the refusals below give the reasons.
    if (exported.empty() && skinned.empty())
        text += "export: refused: the scene has no skinned mesh\n";
    for (const std::string& name : exported)
        text += "export: " + name + " (mesh and animation)\n";
    for (const std::string& why : refused)
        text += "export: refused: " + why + "\n";
    for (const std::string& note : report.notes)
        text += "note: " + note + "\n";
    for (const std::string& warning : report.warnings)
        text += "warning: " + warning + "\n";
    return text;
}
