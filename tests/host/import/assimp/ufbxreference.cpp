/*
 * Supplies the table of reference frames and the geometry measures that the tests compare imported
 * and exported skins with. A test walks the table, builds paths from the data folder, finds the
 * clip by part of its name and reads the reference positions from the OBJ. It then sets these
 * against skinned vertices by distance between the two sets, with the box's diagonal as the scale
 * for the tolerance. Nothing here converts units, so a caller whose points are in metres scales
 * the reference first.
 */
#include "ufbxreference.h"

#include "host/import/description/sourcepose.h"
#include "support/tempdir.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace ufbx_test
{

using source::Vec3;

const std::vector<Reference>& references()
{
    // The seconds count from the clip's start, while the numbers in the OBJ names do not always:
    // wiggle_10 is 9 / 24 = 0.375 s in because that take begins at frame 1, but spin_7 is 7 / 24 s
    // in.
    static const std::vector<Reference> table = {
        {"maya_game_sausage/maya_game_sausage_7500_binary_combined.fbx",
         // Maya's takes begin at frame 1 (wiggle), 20 (spin) and 40 (deform) of 24 a second.
         {{"maya_game_sausage_wiggle_10.obj", "wiggle", 9 / 24.0},
          {"maya_game_sausage_wiggle_18.obj", "wiggle", 17 / 24.0},
          {"maya_game_sausage_spin_7.obj", "spin", 7 / 24.0},
          {"maya_game_sausage_spin_15.obj", "spin", 15 / 24.0},
          {"maya_game_sausage_deform_8.obj", "deform", 8 / 24.0},
          {"maya_game_sausage_deform_15.obj", "deform", 15 / 24.0}}},
        {"maya_game_sausage/maya_game_sausage_7500_ascii_wiggle.fbx",
         {{"maya_game_sausage_wiggle_10.obj", "wiggle", 9 / 24.0},
          {"maya_game_sausage_wiggle_18.obj", "wiggle", 17 / 24.0}}},
        {"blender_279_sausage/blender_279_sausage_7400_binary.fbx",
         {{"blender_279_sausage_base_0.obj", "Base", 0},
          {"blender_279_sausage_spin_15.obj", "Spin", 15 / 24.0},
          {"blender_279_sausage_wiggle_20.obj", "Wiggle", 20 / 24.0}}},
        {"maya_instanced_skin/maya_instanced_skin_7700_binary.fbx",
         {{"maya_instanced_skin_0.obj", "", 0},
          {"maya_instanced_skin_4.obj", "", 4 / 24.0},
          {"maya_instanced_skin_8.obj", "", 8 / 24.0}}},
        // The skinned mesh's node was moved after binding and moves in the take: Maya shows the
        // mesh following it.
        {"maya_transformed_skin/maya_transformed_skin_7700_binary.fbx",
         {{"maya_transformed_skin_0.obj", "", 0},
          {"maya_transformed_skin_4.obj", "", 4 / 24.0},
          {"maya_transformed_skin_8.obj", "", 8 / 24.0}}},
        {"maya_mixed_inherit_mode/maya_mixed_inherit_mode_7700_ascii.fbx",
         {{"maya_mixed_inherit_mode_0.obj", "", 0},
          {"maya_mixed_inherit_mode_1.obj", "", 1 / 24.0},
          {"maya_mixed_inherit_mode_2.obj", "", 2 / 24.0},
          {"maya_mixed_inherit_mode_3.obj", "", 3 / 24.0},
          {"maya_mixed_inherit_mode_4.obj", "", 4 / 24.0},
          {"maya_mixed_inherit_mode_5.obj", "", 5 / 24.0},
          {"maya_mixed_inherit_mode_6.obj", "", 6 / 24.0},
          {"maya_mixed_inherit_mode_7.obj", "", 7 / 24.0}}},
    };
    return table;
}

std::string ufbx_folder()
{
    const std::string data = quorv_test::testdata_dir();
    // An absent data folder must stay empty here: with the suffix added it would become the root
    // path /ufbx/, and the tests that skip on an empty result would run.
    return data.empty() ? std::string() : data + "/ufbx/";
}

std::string beside(const Reference& reference)
{
    const std::string fbx = reference.fbx;
    // The + 1 keeps the slash: in maya_game_sausage/... it stands at index 17, so 18 characters
    // are taken.
    return ufbx_folder() + fbx.substr(0, fbx.find('/') + 1);
}

std::vector<Vec3> obj_positions(const std::string& path)
{
    std::ifstream in(path);
    std::vector<Vec3> out;
    std::string line;
    while (std::getline(in, line))
    {
        // The space after the v tells positions from normals (vn) and texture coordinates (vt).
        if (line.size() < 2 || line[0] != 'v' || line[1] != ' ')
            continue;
        std::istringstream words(line.substr(2));
        Vec3 p;
        words >> p.x >> p.y >> p.z;
        out.push_back(p);
    }
    return out;
}

namespace
{

double distance(const Vec3& a, const Vec3& b)
{
    return std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) +
                     double(a.z - b.z) * (a.z - b.z));
}

// One direction only: from {0} to {0, 10} on a line gives 0, and the other way round gives 10. An
// empty `from` gives 0, and an empty `to` gives infinity if `from` has points.
double farthest_nearest(const std::vector<Vec3>& from, const std::vector<Vec3>& to)
{
    double worst = 0;
    for (const Vec3& p : from)
    {
        double nearest = std::numeric_limits<double>::infinity();
        for (const Vec3& q : to)
            nearest = std::min(nearest, distance(p, q));
        worst = std::max(worst, nearest);
    }
    return worst;
}

} // namespace

double set_distance(const std::vector<Vec3>& a, const std::vector<Vec3>& b)
{
    // Taking both directions catches stray points in either set as well as parts that one of them
    // lacks.
    return std::max(farthest_nearest(a, b), farthest_nearest(b, a));
}

double diagonal(const std::vector<Vec3>& points)
{
    // Starting from a real point needs no sentinel values, but the set must not be empty.
    Vec3 lo = points.front(), hi = points.front();
    for (const Vec3& p : points)
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return distance(lo, hi);
}

// Case matters, and the first match in clip order wins.
int clip_named(const source::Description& d, const std::string& part)
{
    for (size_t c = 0; c < d.clips.size(); ++c)
        if (d.clips[c].name.find(part) != std::string::npos)
            return int(c);
    return -1;
}

// Vertices come out by node, then primitive, then vertex. The export test pairs them by index with
// its own keyed vertices, so both loops must keep this order and skip the same nodes. A mesh used
// by two skinned nodes appears twice, once in each node's pose.
std::vector<Vec3> skinned_vertices(const source::Description& d, int clip, double seconds)
{
    const source::Pose pose(d, clip, seconds);
    std::vector<Vec3> out;
    for (size_t n = 0; n < d.nodes.size(); ++n)
    {
        const source::Node& node = d.nodes[n];
        if (node.mesh < 0 || node.skin < 0)
            continue;
        for (const source::Primitive& primitive : d.meshes[size_t(node.mesh)].primitives)
            for (size_t v = 0; v < primitive.positions.size(); ++v)
                out.push_back(pose.skinned_position(int(n), primitive, v));
    }
    return out;
}

} // namespace ufbx_test
