#include "host/tools/rigidreport.h"

#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "host/tools/pose.h"
#include "host/tools/reportformat.h"
#include "host/tools/sourceplace.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"
#include "vornak/meshfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace
{

constexpr size_t worst_kept = 10;

using Bits = std::array<std::uint32_t, 3>;

Bits bits_of(const float* p)
{
    Bits bits;
    std::memcpy(bits.data(), p, sizeof bits);
    return bits;
}

// The vertices of one mesh of the file by their stored position's bits, each with the name
// of the bone that owns it.
struct FileVertexIndex
{
    struct Entry
    {
        int vertex;
        const char* bone;
    };
    std::map<Bits, std::vector<Entry>> by_bits;

    FileVertexIndex(const MeshFile& file, const MeshFileMesh& mesh)
    {
        for (int b = 0; b < mesh.bone_count; ++b)
        {
            const MeshFileBone& bone = file.bone(mesh.first_bone + b);
            const int end = std::min(bone.first_vertex + std::max(bone.vertex_count, 0), mesh.vertex_count);
            for (int v = std::max(bone.first_vertex, 0); v < end; ++v)
                by_bits[bits_of(file.vertex(mesh, v).position)].push_back({v, file.bone_name(bone)});
        }
    }

    // The file vertex stored under `bone` at exactly `offset`; -1 when there is none.
    int find(const std::string& bone, const std::array<float, 3>& offset) const
    {
        auto found = by_bits.find(bits_of(offset.data()));
        if (found == by_bits.end())
            return -1;
        for (const Entry& entry : found->second)
            if (bone == entry.bone)
                return entry.vertex;
        return -1;
    }
};

// Which file mesh holds a weld: the first not yet taken in which every host vertex is found,
// else the one in which most are. Returns the host vertex -> file vertex map (-1: missing).
std::vector<int> locate(const SkinWeld& weld, const std::vector<FileVertexIndex>& indices,
                        std::vector<bool>& taken, int& file_mesh)
{
    std::vector<int> best;
    size_t best_found = 0;
    file_mesh = -1;
    for (size_t m = 0; m < indices.size(); ++m)
    {
        if (taken[m])
            continue;
        std::vector<int> map(weld.bone.size(), -1);
        size_t found = 0;
        for (size_t h = 0; h < map.size(); ++h)
        {
            map[h] = indices[m].find(weld.bone[h], weld.offset[h]);
            found += map[h] >= 0;
        }
        if (found > best_found || file_mesh < 0)
        {
            best = std::move(map), best_found = found, file_mesh = int(m);
            if (found == weld.bone.size())
                break;
        }
    }
    if (file_mesh >= 0 && best_found > 0)
        taken[size_t(file_mesh)] = true;
    else
        file_mesh = -1, best.assign(weld.bone.size(), -1);
    return best;
}

// The tree of the file's animation that poses file mesh m: trees pair with the meshes that
// have bones, in order.
int tree_of(const MeshFile& file, int m)
{
    int tree = 0;
    for (int i = 0; i < m; ++i)
        tree += file.mesh(i).first_bone >= 0;
    return file.mesh(m).first_bone >= 0 ? tree : -1;
}

// One bone's keys on both clocks: the clip's time of each key's sample, and the engine's.
struct BoneClock
{
    const AnimObj* bone = nullptr;
    std::vector<double> seconds;
    std::vector<float> ms;

    // Where the engine shows the clip's moment `at`: a key's own time at its sample, and in
    // between in proportion. Bones of one tree need not share key times (a still bone keeps
    // two keys, an animated one many), and the engine's truncated milliseconds drift apart
    // between them, so each bone is read on its own clock.
    float engine_time(double at) const
    {
        if (ms.empty() || at <= seconds.front())
            return ms.empty() ? 0.0f : ms.front();
        if (at >= seconds.back())
            return ms.back();
        const size_t k = size_t(std::upper_bound(seconds.begin(), seconds.end(), at) - seconds.begin()) - 1;
        const double span = seconds[k + 1] - seconds[k];
        const double fraction = span > 0 ? (at - seconds[k]) / span : 1.0;
        return float(ms[k] + fraction * (double(ms[k + 1]) - ms[k]));
    }
};

using TreeClock = std::vector<BoneClock>; // depth first, as the mesh file's bones

// The clock of a bone keyed at every 1/30 s step of the clip: a reduced bake presents every
// bone's keys against it. A bone of the tree that kept every step has it; otherwise (the
// module keeps two keys of a bone that does not move, the root included) it is built by the
// engine's rule, each step's duration cut down to whole milliseconds.
BoneClock grid_clock(const std::vector<BoneClock>& tree)
{
    double span = 0;
    for (const BoneClock& bone : tree)
        if (!bone.seconds.empty())
            span = std::max(span, bone.seconds.back());
    const size_t steps = size_t(std::lround(span * 30.0));
    for (const BoneClock& bone : tree)
        if (bone.seconds.size() == steps + 1)
            return bone;
    BoneClock grid;
    const float step_ms = std::trunc(float(1.0 / 30.0) * 1000.0f);
    for (size_t j = 0; j <= steps; ++j)
    {
        grid.seconds.push_back(double(j) / 30.0);
        grid.ms.push_back(step_ms * float(j + 1));
    }
    return grid;
}

// With `on_root_clock`, every bone is read on the clip's grid clock: a reduced bake
// (host/scene/keyreduce.h) presents at each key the full bake as the engine plays it then, so
// every bone shows sample j when a bone keyed at every step shows it.
std::vector<TreeClock> clocks_of(const AnimFile& animation, bool on_root_clock)
{
    std::vector<TreeClock> clocks(size_t(animation.tree_count()));
    for (int t = 0; t < animation.tree_count(); ++t)
    {
        const AnimFileTree& tree = animation.tree(t);
        if (!tree.engine)
            continue;
        visit_depth_first(tree.engine,
                          [&](const AnimObj* bone, int) {
                              clocks[size_t(t)].push_back({bone, {}, {}});
                          });
        for (int b = 0; b < tree.bone_count && size_t(b) < clocks[size_t(t)].size(); ++b)
        {
            BoneClock& clock = clocks[size_t(t)][size_t(b)];
            const AnimFileBone& bone = animation.bone(tree.first_bone + b);
            const Array<AnimKey>& keys = clock.bone->keys();
            // Key k holds sample k, which lies at the sum of the durations before it.
            double at = 0;
            for (int k = 0; k < bone.key_count && k < keys.count(); ++k)
            {
                clock.seconds.push_back(at);
                clock.ms.push_back(float(keys.at(k).time));
                const float duration = animation.key(bone, k).duration;
                at += std::isfinite(duration) && duration > 0 ? duration : 0.0f;
            }
        }
        if (on_root_clock && !clocks[size_t(t)].empty())
        {
            const BoneClock grid = grid_clock(clocks[size_t(t)]);
            for (BoneClock& clock : clocks[size_t(t)])
            {
                clock.seconds = grid.seconds;
                clock.ms = grid.ms;
            }
        }
    }
    return clocks;
}

// The bind pose, then every key's moment of the clip: the samples of every bone, those
// within a hundredth of a millisecond of each other taken as one (float sums of durations).
std::vector<MeasuredTime> measured_times(const std::vector<TreeClock>& clocks)
{
    std::vector<double> all;
    for (const TreeClock& tree : clocks)
        for (const BoneClock& bone : tree)
            all.insert(all.end(), bone.seconds.begin(), bone.seconds.end());
    std::sort(all.begin(), all.end());
    std::vector<MeasuredTime> times{{true, 0}};
    for (double at : all)
        if (times.size() == 1 || at - times.back().seconds > 1e-5)
            times.push_back({false, at});
    return times;
}

double distance(const Vec3& a, const Vec3& b)
{
    const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The file's vertices of every mesh in world space at one moment.
std::vector<std::vector<Vec3>> file_vertices(const MeshFile& file, const std::vector<TreeClock>& clocks,
                                             const MeasuredTime& time)
{
    std::vector<std::vector<Vec3>> out;
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        const MeshFileMesh& mesh = file.mesh(m);
        const int tree = tree_of(file, m);
        std::vector<RigidTransform> keys;
        if (!time.bind && tree >= 0 && size_t(tree) < clocks.size())
            for (const BoneClock& bone : clocks[size_t(tree)])
                keys.push_back(key_transform(*bone.bone, bone.engine_time(time.seconds)));
        out.push_back(world_vertices(file, mesh, posed_world(file, mesh, keys)));
    }
    return out;
}

// One mesh's measurement, gathered over the times.
struct Tally
{
    std::vector<int> file_vertex;           // per host vertex
    std::vector<std::vector<double>> worst; // per primitive, per vertex
    std::vector<std::vector<int>> worst_time;
    double sum = 0;
    size_t samples = 0;
    // The file vertex of source vertex v of welded primitive p; -1 where the file holds none.
    // A vertex the simplifier removed has no host vertex, and is not measured.
    int file_vertex_of(const SkinWeld& weld, size_t p, size_t v) const
    {
        const unsigned host = weld.vertex_of[p][v];
        return host == kSimplifiedAway ? -1 : file_vertex[host];
    }
};

void measure_time(const SourceRecord& record, const SourcePlacer& placer,
                  const std::vector<std::vector<Vec3>>& placed, int t,
                  const std::vector<MeshRigidError>& meshes, std::vector<Tally>& tallies)
{
    const source::Description& d = *record.description;
    for (size_t s = 0; s < record.skins.size(); ++s)
    {
        const SkinWeld& weld = record.skins[s];
        Tally& tally = tallies[s];
        if (meshes[s].file_mesh < 0)
            continue;
        const std::vector<Vec3>& file = placed[size_t(meshes[s].file_mesh)];
        const source::Mesh& mesh = d.meshes[size_t(d.nodes[size_t(weld.node)].mesh)];
        for (size_t p = 0; p < weld.primitives.size(); ++p)
        {
            const source::Primitive& primitive = mesh.primitives[weld.primitives[p]];
            for (size_t v = 0; v < primitive.positions.size(); ++v)
            {
                const int at = tally.file_vertex_of(weld, p, v);
                if (at < 0)
                    continue;
                const double e = distance(placer.vertex(weld.node, primitive, v), file[size_t(at)]);
                tally.sum += e;
                ++tally.samples;
                if (e > tally.worst[p][v] || tally.worst_time[p][v] < 0)
                    tally.worst[p][v] = e, tally.worst_time[p][v] = t;
            }
        }
    }
}

void summarise(const SkinWeld& weld, const Tally& tally, MeshRigidError& out)
{
    out.mean = tally.samples ? tally.sum / double(tally.samples) : 0;
    std::vector<VertexError> all;
    std::map<std::string, size_t> bone_at;
    for (size_t p = 0; p < weld.primitives.size(); ++p)
        for (size_t v = 0; v < tally.worst[p].size(); ++v)
        {
            const int t = tally.worst_time[p][v];
            if (t < 0)
                continue;
            const std::string& bone = weld.bone[weld.vertex_of[p][v]];
            const VertexError e{weld.primitives[p], v, bone, tally.worst[p][v], t};
            out.max = std::max(out.max, e.distance);
            auto [found, added] = bone_at.emplace(bone, out.bones.size());
            if (added)
                out.bones.push_back({bone, 0, -1.0, 0, 0, 0});
            BoneError& b = out.bones[found->second];
            ++b.vertices;
            if (e.distance > b.distance)
                b.distance = e.distance, b.primitive = e.primitive, b.vertex = v, b.time = t;
            all.push_back(e);
        }
    // Worst first; equal errors in source order, so the list is the same on every run.
    std::stable_sort(all.begin(), all.end(),
                     [](const VertexError& a, const VertexError& b) { return a.distance > b.distance; });
    all.resize(std::min(all.size(), worst_kept));
    out.worst = std::move(all);
}

} // namespace

RigidReport measure_rigid_error(const SourceRecord& record, const MeshFile& file, const AnimFile* animation,
                                bool reduced_keys)
{
    if (!record.description)
        throw std::runtime_error("the import kept no source description to measure against");
    const source::Description& d = *record.description;
    RigidReport report;
    // Without a clip there is no key time of the source's to measure at: the bind pose alone,
    // as for a mesh export.
    const std::vector<TreeClock> clocks =
        animation && record.clip >= 0 ? clocks_of(*animation, reduced_keys) : std::vector<TreeClock>{};
    report.times = measured_times(clocks);

    std::vector<FileVertexIndex> indices;
    Box box;
    for (int m = 0; m < file.mesh_count(); ++m)
    {
        indices.emplace_back(file, file.mesh(m));
        for (const Vec3& p : world_vertices(file, file.mesh(m), bind_world(file, file.mesh(m))))
            box.add(p);
    }
    report.height = box.empty ? 0 : double(box.max[2]) - box.min[2];

    std::vector<bool> taken(indices.size(), false);
    std::vector<Tally> tallies(record.skins.size());
    for (size_t s = 0; s < record.skins.size(); ++s)
    {
        const SkinWeld& weld = record.skins[s];
        MeshRigidError mesh;
        mesh.name = d.nodes[size_t(weld.node)].name;
        mesh.simplified = weld.simplified;
        Tally& tally = tallies[s];
        if (weld.merged && s > 0)
        {
            // One host mesh, so one file mesh, for every part merged into it.
            tally.file_vertex = tallies[s - 1].file_vertex;
            mesh.file_mesh = report.meshes.back().file_mesh;
        }
        else
            tally.file_vertex = locate(weld, indices, taken, mesh.file_mesh);
        const source::Mesh& source_mesh = d.meshes[size_t(d.nodes[size_t(weld.node)].mesh)];
        for (size_t p = 0; p < weld.primitives.size(); ++p)
        {
            const size_t count = source_mesh.primitives[weld.primitives[p]].positions.size();
            tally.worst.emplace_back(count, 0.0);
            tally.worst_time.emplace_back(count, -1);
            for (size_t v = 0; v < count; ++v)
            {
                if (weld.vertex_of[p][v] == kSimplifiedAway)
                {
                    ++mesh.simplified_away;
                    continue;
                }
                ++mesh.vertices;
                mesh.unmatched += tally.file_vertex_of(weld, p, v) < 0;
            }
        }
        report.meshes.push_back(std::move(mesh));
    }

    for (size_t t = 0; t < report.times.size(); ++t)
    {
        const SourcePlacer placer(record, report.times[t].bind, report.times[t].seconds);
        measure_time(record, placer, file_vertices(file, clocks, report.times[t]), int(t), report.meshes,
                     tallies);
    }
    for (size_t s = 0; s < record.skins.size(); ++s)
        summarise(record.skins[s], tallies[s], report.meshes[s]);
    return report;
}

namespace
{

nlohmann::ordered_json share(double value, double height)
{
    return height > 0 ? nlohmann::ordered_json(value / height) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json times_json(const std::vector<MeasuredTime>& times)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const MeasuredTime& t : times)
    {
        nlohmann::ordered_json entry;
        entry["pose"] = t.bind ? "bind" : "key";
        entry["seconds"] = t.bind ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(t.seconds);
        out.push_back(entry);
    }
    return out;
}

nlohmann::ordered_json mesh_json(const MeshRigidError& mesh, double height)
{
    nlohmann::ordered_json out;
    out["name"] = mesh.name;
    out["file_mesh"] = mesh.file_mesh;
    out["vertices"] = mesh.vertices;
    out["unmatched"] = mesh.unmatched;
    out["max"] = mesh.max;
    out["mean"] = mesh.mean;
    out["max_share"] = share(mesh.max, height);
    out["mean_share"] = share(mesh.mean, height);
    nlohmann::ordered_json worst = nlohmann::ordered_json::array();
    for (const VertexError& e : mesh.worst)
        worst.push_back({{"primitive", e.primitive},
                         {"vertex", e.vertex},
                         {"bone", e.bone},
                         {"distance", e.distance},
                         {"share", share(e.distance, height)},
                         {"time", e.time}});
    out["worst"] = worst;
    nlohmann::ordered_json bones = nlohmann::ordered_json::array();
    for (const BoneError& b : mesh.bones)
        bones.push_back({{"bone", b.bone},
                         {"vertices", b.vertices},
                         {"distance", b.distance},
                         {"share", share(b.distance, height)},
                         {"primitive", b.primitive},
                         {"vertex", b.vertex},
                         {"time", b.time}});
    out["bones"] = bones;
    if (mesh.simplified)
        out["simplified"] = {
            {"option", mesh.simplified->option},       {"before", mesh.simplified->before},
            {"after", mesh.simplified->after},         {"changed", mesh.simplified->changed},
            {"error", mesh.simplified->error},         {"error_share", share(mesh.simplified->error, height)},
            {"vertices_removed", mesh.simplified_away}};
    return out;
}

std::string share_text(double value, double height)
{
    return height > 0 ? number_text(100.0 * value / height) + "% of the height" : "no height";
}

} // namespace

nlohmann::ordered_json rigid_report_json(const RigidReport& report, const std::string& scene,
                                         const std::string& mesh_file, const std::string& animation_file)
{
    nlohmann::ordered_json out;
    out["schema"] = "quorv-report/1";
    out["scene"] = scene;
    out["mesh_file"] =
        mesh_file.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(mesh_file);
    out["animation_file"] =
        animation_file.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(animation_file);
    out["height"] = report.height;
    out["times"] = times_json(report.times);
    nlohmann::ordered_json meshes = nlohmann::ordered_json::array();
    for (const MeshRigidError& mesh : report.meshes)
        meshes.push_back(mesh_json(mesh, report.height));
    out["meshes"] = meshes;
    if (report.keys.reduced)
        out["key_reduction"] = {{"asked", report.keys.asked},
                                {"max", report.keys.max},
                                {"max_share_of_height", report.height > 0 ? report.keys.max / report.height : 0.0},
                                {"keys_kept", report.keys.kept},
                                {"keys_total", report.keys.total}};
    return out;
}

std::string rigid_report_summary(const RigidReport& report)
{
    std::string text = "rigid-skinning error over " + std::to_string(report.times.size()) +
                       (report.times.size() == 1 ? " pose" : " poses") + " (height " +
                       number_text(report.height) + "):\n";
    for (const MeshRigidError& mesh : report.meshes)
    {
        text += "  " + printable(mesh.name, false) + ": max " + number_text(mesh.max) + " (" +
                share_text(mesh.max, report.height) + "), mean " + number_text(mesh.mean) + " (" +
                share_text(mesh.mean, report.height) + ")";
        if (!mesh.worst.empty())
            text += ", worst on bone " + printable(mesh.worst.front().bone, false);
        if (mesh.unmatched)
            text += "; " + std::to_string(mesh.unmatched) + " vertices not found in the file";
        if (mesh.simplified && mesh.simplified->changed)
            text += "; simplified (" + mesh.simplified->option +
                    "): the largest distance from the original surface " +
                    number_text(mesh.simplified->error) + " (" +
                    share_text(mesh.simplified->error, report.height) + "), " +
                    std::to_string(mesh.simplified_away) + " source vertices removed, not measured";
        text += "\n";
    }
    if (report.keys.reduced)
        text += "key-reduction error: max " + number_text(report.keys.max) + " (" +
                share_text(report.keys.max, report.height) + ", asked " + number_text(report.keys.asked) + "); " +
                std::to_string(report.keys.kept) + " of " + std::to_string(report.keys.total) + " bone keys kept\n";
    return text;
}
