// `quorv info --json`: the same summary as the text, for scripts. The layout is documented in
// docs/json-reports.md; "schema" names its version, raised whenever a field changes meaning
// or goes away (new fields may be added within a version).
#include "host/tools/sceneinfo.h"

#include "host/import/present/cliplength.h"

#include <nlohmann/json.hpp>

namespace
{

const char* kind_name(NodeSummary::Kind kind)
{
    switch (kind)
    {
    case NodeSummary::Kind::bone:
        return "bone";
    case NodeSummary::Kind::skinned_mesh:
        return "skinned mesh";
    case NodeSummary::Kind::plain:
        break;
    }
    return "node";
}

} // namespace

std::string describe_summary_json(const std::string& path, const SceneSummary& s)
{
    using json = nlohmann::ordered_json;
    json meshes = json::array();
    for (const SkinnedMeshSummary& m : s.meshes)
    {
        json mesh = {{"node", m.node},
                     {"vertices", m.vertices},
                     {"split_vertices", m.split_vertices},
                     {"triangles", m.triangles},
                     {"bones", m.bones},
                     {"materials", m.materials},
                     {"keys_per_bone", {{"min", m.keys_low}, {"max", m.keys_high}}},
                     {"exported", m.refused.empty()}};
        if (!m.refused.empty())
            mesh["refused"] = m.refused;
        if (m.has_bounds)
            mesh["bounds"] = {{"min", {m.low.x, m.low.y, m.low.z}},
                              {"max", {m.high.x, m.high.y, m.high.z}},
                              {"height", m.height()}};
        meshes.push_back(mesh);
    }
    json clips = json::array();
    for (size_t i = 0; i < s.clips.size(); ++i)
    {
        const ClipSummary& c = s.clips[i];
        clips.push_back({{"index", i},
                         {"name", c.name},
                         {"seconds", c.seconds},
                         {"exported_steps", exported_steps(c.seconds)},
                         {"start", c.start},
                         {"end", c.end},
                         {"source_keys", c.source_keys},
                         {"nodes", c.channels},
                         {"exported", int(i) == s.chosen_clip}});
    }
    json skeletons = json::array();
    for (const SkeletonSummary& k : s.skeletons)
        skeletons.push_back({{"root", k.root}, {"files", k.files}});
    json nodes = json::array();
    for (const NodeSummary& n : s.nodes)
        nodes.push_back({{"name", n.name}, {"parent", n.parent}, {"kind", kind_name(n.kind)}});
    const json report = {
        {"schema", "quorv-info/1"},
        {"scene", path},
        {"length_unit", s.length_unit.empty() ? json(nullptr) : json(s.length_unit)},
        {"meshes", meshes},
        {"clips", clips},
        {"range", {{"start", s.range_start}, {"end", s.range_end}}},
        {"notes", s.notes},
        {"warnings", s.warnings},
        {"nodes", nodes},
        {"skeletons", skeletons},
    };
    // Names come from the file and need not be valid UTF-8: escape what is not, never fail.
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
