#pragma once
// The report of `quorv info SCENE`: what an export would write or refuse, and why; then the
// skinned meshes, the clips and the node tree. One summary is computed from the scene model
// and the importer's report, and printed as text (sceneinfotext.cpp) or JSON
// (sceneinfojson.cpp, schema "quorv-info/1" in docs/json-reports.md).
#include "host/import/description/description.h"
#include "host/import/description/importoptions.h"
#include "host/scene/scene.h"

#include <string>
#include <vector>

class PhysiqueModifier;

struct SkinnedMeshSummary
{
    std::string node;
    size_t vertices = 0;
    size_t split_vertices = 0; // after the exporter splits vertices by texture coordinate
    size_t triangles = 0;
    size_t bones = 0;
    size_t materials = 0;
    size_t keys_low = 0; // key counts per bone over the range (0 and 0 without bones)
    size_t keys_high = 0;
    std::string refused; // empty: exported
    // The mesh's bounding box at rest (its bind pose, where the importer placed it) in the
    // scene's length unit, and its extent along Z, the host's up axis; none without vertices.
    bool has_bounds = false;
    Point3 low, high;
    double height() const { return double(high.z) - double(low.z); }
};

struct NodeSummary
{
    std::string name;
    int parent = -1; // index into SceneSummary::nodes; -1: a child of the scene root
    enum class Kind
    {
        plain,
        bone,
        skinned_mesh,
    } kind = Kind::plain;
};

// A skeleton of the scene and the files an export writes for it (skeletons.h): the command
// that knows the output's name fills `files`.
struct SkeletonSummary
{
    std::string root;
    std::vector<std::string> files;
};

struct SceneSummary
{
    std::vector<SkeletonSummary> skeletons; // in order; a JSON scene lists none
    std::vector<SkinnedMeshSummary> meshes;
    std::vector<NodeSummary> nodes; // depth first, parents first
    std::vector<ClipSummary> clips;
    int chosen_clip = -1;
    double range_start = 0; // seconds
    double range_end = 0;
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
    std::string length_unit; // what the lengths are in ("m", "cm", ...); empty: as the JSON scene gives them
    bool no_mesh = false;    // ImportReport::no_mesh
};

SceneSummary summarise_scene(const Scene& scene, const ImportReport& report);

struct InfoView
{
    bool brief = false;     // the verdict (and warnings) alone
    bool full_tree = false; // the whole node tree, however deep
};

// The text: verdict first ("export: ..." lines, "warning: ..."), then aligned tables of the
// skinned meshes and clips, notes, and the node tree drawn with connectors, collapsed below
// a depth unless view.full_tree.
std::string describe_scene(const std::string& path, const Scene& scene, const ImportReport& report,
                           const InfoView& view = {});
std::string describe_summary(const std::string& path, const SceneSummary& summary, const InfoView& view);
// Everything, as one JSON document.
std::string describe_summary_json(const std::string& path, const SceneSummary& summary);

// The skinning modifier of a node's pipeline, or null.
PhysiqueModifier* find_skin(const SceneNode& node);

// Throws SceneError ("FILE: no skinned mesh to export ...") when no node carries a skin:
// an export of such a scene is refused before it starts. Where the scene's description has
// clips and no mesh at all (a motion library), the message says to use --skeleton.
void require_skinned_mesh(const std::string& path, const Scene& scene,
                          const source::Description* description = nullptr);

// "a skeleton of 67 nodes and 3 clips" for a file without any mesh (ImportReport::no_mesh).
std::string motion_file_contents(size_t nodes, size_t clips);

// Throws MeshLimitError naming the count and the ways out when a merged mesh (ImportReport::
// merged) has more vertices after texture splitting than a mesh record holds: refused before
// the exporter starts, since the meshes would fit apart.
void require_merged_meshes_fit(const std::string& path, const Scene& scene, const ImportReport& report);

// Throws MeshLimitError naming the count and the way under the limit (--max-vertices,
// --simplify) when an imported scene's skinned mesh has more vertices after texture splitting
// than a mesh record holds: the exporter would refuse it, without naming the way out.
void require_imported_meshes_fit(const std::string& path, const Scene& scene);
