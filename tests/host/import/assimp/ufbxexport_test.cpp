// The written files against the same references as the source's skinning (ufbxreference.h):
// each take exported (mesh file and animation file, in the file's own axes, lengths in
// metres), rebuilt the engine's way at the reference's time (keys interpolated between the
// two around it: translations linearly, rotations by normalised lerp) and compared with the
// reference mesh. What the files may lose is bounded by two figures: the rigid-skinning
// report's worst distance over the clip's keys (one bone per vertex), and how far the source's
// own motion strays, at that time, from the straight line between its 30 Hz samples.
#include "ufbxreference.h"

#include "host/import/assimp/assimploader.h"
#include "host/import/description/sourcemath.h"
#include "host/import/description/sourcepose.h"
#include "host/import/present/importaxes.h"
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "hostsdk/decomp.h"
#include "runquorv.h"
#include "support/tempdir.h"
#include "vornak/animobj.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{

using namespace ufbx_test;

constexpr double kGrid = 1 / 30.0;

std::vector<source::Vec3> scaled(std::vector<source::Vec3> points, double factor)
{
    for (source::Vec3& p : points)
        p = {float(p.x * factor), float(p.y * factor), float(p.z * factor)};
    return points;
}

// The engine's time where a tree shows the clip `seconds` in: key k holds the sample at k/30 s
// and plays at the sum of the durations up to and including its own, in whole milliseconds.
float engine_time(const AnimObj& root, double seconds)
{
    const Array<AnimKey>& keys = root.keys();
    const double at = seconds / kGrid;
    const int k = std::clamp(int(std::floor(at + 1e-9)), 0, std::max(keys.count() - 1, 0));
    if (k + 1 >= keys.count())
        return float(keys.at(k).time);
    const double fraction = at - k;
    return float(keys.at(k).time + fraction * (double(keys.at(k + 1).time) - keys.at(k).time));
}

// Every vertex the written pairs of the folder place at `seconds` into their clip.
std::vector<source::Vec3> engine_vertices(const std::string& folder, double seconds)
{
    std::vector<source::Vec3> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".vn3")
            continue;
        std::filesystem::path animation_path = entry.path();
        animation_path.replace_extension(".vna");
        const WrittenFile mesh = load_written_file(entry.path().string());
        const WrittenFile animation = load_written_file(animation_path.string());
        int tree = 0;
        for (int m = 0; m < mesh.mesh->mesh_count(); ++m)
        {
            const MeshFileMesh& part = mesh.mesh->mesh(m);
            std::vector<RigidTransform> keys;
            if (part.first_bone >= 0 && tree < animation.animation->tree_count() &&
                animation.animation->tree(tree).engine)
            {
                const AnimObj& root = *animation.animation->tree(tree).engine;
                keys = key_transforms(root, engine_time(root, seconds));
            }
            if (part.first_bone >= 0)
                ++tree;
            for (const Vec3& p : world_vertices(*mesh.mesh, part, posed_world(*mesh.mesh, part, keys)))
                out.push_back({p[0], p[1], p[2]});
        }
    }
    return out;
}

// The worst distance of the rigid-skinning reports in the folder (one per skeleton).
double rigid_figure(const std::string& folder)
{
    double worst = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".json")
        {
            std::ifstream in(entry.path());
            const nlohmann::json report = nlohmann::json::parse(in);
            for (const auto& mesh : report["meshes"])
                worst = std::max(worst, mesh["max"].get<double>());
        }
    return worst;
}

source::Quat nlerp(source::Quat a, const source::Quat& b, double f)
{
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0)
        a = {-a.x, -a.y, -a.z, -a.w};
    return source::normalize({float((1 - f) * a.x + f * b.x), float((1 - f) * a.y + f * b.y),
                              float((1 - f) * a.z + f * b.z), float((1 - f) * a.w + f * b.w)});
}

source::Vec3 lerp(const source::Vec3& a, const source::Vec3& b, double f)
{
    return {float((1 - f) * a.x + f * b.x), float((1 - f) * a.y + f * b.y), float((1 - f) * a.z + f * b.z)};
}

// The source's skinned vertices with every node's local transform taken at the samples of the
// 30 Hz grid around `seconds` and interpolated between them as the engine interpolates keys.
std::vector<source::Vec3> keyed_vertices(const source::Description& d, int clip, double seconds)
{
    const double before = std::floor(seconds / kGrid + 1e-9) * kGrid;
    const double f = (seconds - before) / kGrid;
    const source::Pose a(d, clip, before), b(d, clip, before + kGrid);
    std::vector<source::Mat4> world(d.nodes.size());
    for (size_t n = 0; n < d.nodes.size(); ++n)
    {
        AffineParts pa, pb;
        decomp_affine(to_matrix3(a.local(int(n))), &pa);
        decomp_affine(to_matrix3(b.local(int(n))), &pb);
        const source::Vec3 t = lerp({pa.t.x, pa.t.y, pa.t.z}, {pb.t.x, pb.t.y, pb.t.z}, f);
        const source::Quat q = nlerp({pa.q.x, pa.q.y, pa.q.z, pa.q.w}, {pb.q.x, pb.q.y, pb.q.z, pb.q.w}, f);
        const source::Vec3 k = lerp({pa.k.x * pa.f, pa.k.y * pa.f, pa.k.z * pa.f},
                                    {pb.k.x * pb.f, pb.k.y * pb.f, pb.k.z * pb.f}, f);
        const source::Mat4 local = source::compose(t, q, k);
        const int parent = d.nodes[n].parent;
        world[n] = parent < 0 ? local : source::multiply(world[size_t(parent)], local);
    }
    std::vector<source::Vec3> out;
    for (size_t n = 0; n < d.nodes.size(); ++n)
    {
        const source::Node& node = d.nodes[n];
        if (node.mesh < 0 || node.skin < 0)
            continue;
        const source::Skin& skin = d.skins[size_t(node.skin)];
        for (const source::Primitive& p : d.meshes[size_t(node.mesh)].primitives)
            for (size_t v = 0; v < p.positions.size(); ++v)
            {
                double sum[3] = {0, 0, 0}, total = 0;
                for (unsigned i = 0; i < p.influences; ++i)
                {
                    const size_t at = v * p.influences + i;
                    const size_t j = p.joints[at];
                    const source::Vec3 moved = source::transform_point(
                        source::multiply(world[size_t(skin.joints[j])], skin.inverse_bind[j]),
                        p.positions[v]);
                    sum[0] += p.weights[at] * moved.x, sum[1] += p.weights[at] * moved.y,
                        sum[2] += p.weights[at] * moved.z, total += p.weights[at];
                }
                out.push_back({float(sum[0] / total), float(sum[1] / total), float(sum[2] / total)});
            }
    }
    return out;
}

// How far the source at `seconds` lies from itself keyed on the 30 Hz grid: the most the
// interpolation between written keys may cost at that time.
double interpolation_figure(const source::Description& d, int clip, double seconds)
{
    const auto exact = skinned_vertices(d, clip, seconds);
    const auto keyed = keyed_vertices(d, clip, seconds);
    double worst = 0;
    for (size_t v = 0; v < exact.size() && v < keyed.size(); ++v)
    {
        const double dx = exact[v].x - keyed[v].x, dy = exact[v].y - keyed[v].y, dz = exact[v].z - keyed[v].z;
        worst = std::max(worst, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return worst;
}

TEST(UfbxReference, ExportedFilesMatchTheReferenceMeshesWithinTheRigidAndKeyFigures)
{
    if (ufbx_folder().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const Reference& reference : references())
    {
        const std::string fbx = ufbx_folder() + reference.fbx;
        const source::Description d = read_scene_through_assimp(fbx);
        for (const Frame& frame : reference.frames)
        {
            SCOPED_TRACE(frame.obj);
            const int clip = clip_named(d, frame.clip);
            ASSERT_GE(clip, 0);
            quorv_test::TempDir folder;
            const std::vector<std::string> common = {
                "export", fbx, "--clip", "name:" + d.clips[size_t(clip)].name, "--keep-axes", "-q"};
            std::vector<std::string> mesh = common, animation = common;
            mesh.insert(mesh.end(), {"-o", folder.file("c.vn3")});
            animation.insert(animation.end(), {"-o", folder.file("c.vna"), "--type", "animation", "--report",
                                               folder.file("r.json")});
            ASSERT_EQ(quorv_test::run_quorv(mesh).status, 0);
            ASSERT_EQ(quorv_test::run_quorv(animation).status, 0);

            // The reference is in the file's unit, the written files in metres.
            const std::vector<source::Vec3> expected =
                scaled(obj_positions(beside(reference) + frame.obj), d.metres_per_unit);
            const std::vector<source::Vec3> written = engine_vertices(folder.path(), frame.seconds);
            ASSERT_FALSE(written.empty());
            const double size = diagonal(expected);
            const double off = set_distance(written, expected);
            const double rigid = rigid_figure(folder.path());
            const double keys = interpolation_figure(d, clip, frame.seconds) * d.metres_per_unit;
            std::printf(
                "[ exported ] %-34s %-60s off %6.3f%% of its size (rigid %.3f%%, between keys %.3f%%)\n",
                frame.obj, reference.fbx, 100 * off / size, 100 * rigid / size, 100 * keys / size);
            EXPECT_LE(off, rigid + keys + 1e-4 * size);
        }
    }
}

} // namespace
