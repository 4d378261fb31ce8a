// Key reduction as the engine plays the files: a generated character with long still stretches
// and fast turns on bones of different depths, exported with every key and with --key-error,
// both played back from the written files alone (pose.h) and compared vertex by vertex at
// every grid time.
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/gltfbuilder.h"
#include "support/rawbytes.h"
#include "support/tempdir.h"
#include "vornak/animfile.h"
#include "vornak/animobj.h"
#include "vornak/meshfile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using quorv_test::run_quorv;
using quorv_test::TempDir;

// Joints (glTF nodes 1 to 7) and where each stands in the world at rest (Y up). Hips is the
// root; Spine > Arm > Hand a chain; TwinA hangs from Hips, TwinB from the still Holder: the
// twins turn alike, at different depths, with different reaches, so their keys differ.
struct Joint
{
    const char* name;
    int parent; // glTF node, 0 for none
    // Offset from the parent joint, which becomes the node's translation. The joints have no
    // rotation at rest, so `world` must equal the parent's `world` plus this: Hand is 0.3 + 0.3 =
    // 0.6 along X.
    float local[3];
    // Places the triangle and gives the inverse bind matrix. Nothing works it out from `local`, so
    // a joint that moves needs both changed, and its children's `world` too.
    float world[3];
    float size; // of its triangle: the farthest vertex from the joint
};
// Entry j is glTF node j + 1, because node 0 is the mesh's own node, while the skin counts joints
// from 0. Hand is entry 3, joint 3 and node 4. Reordering the entries means renumbering `parent`
// here and the nodes in the turns below.
constexpr Joint kJoints[] = {
    {"Hips", 0, {0, 1, 0}, {0, 1, 0}, 0.2f},           {"Spine", 1, {0, 0.3f, 0}, {0, 1.3f, 0}, 0.15f},
    {"Arm", 2, {0.3f, 0, 0}, {0.3f, 1.3f, 0}, 0.1f},   {"Hand", 3, {0.3f, 0, 0}, {0.6f, 1.3f, 0}, 0.05f},
    {"TwinA", 1, {-0.2f, 0, 0}, {-0.2f, 1, 0}, 0.02f}, {"Holder", 1, {0.2f, 0, 0}, {0.2f, 1, 0}, 0.05f},
    {"TwinB", 6, {0, 0, 0.1f}, {0.2f, 1, 0.1f}, 0.4f},
};
// Length of every rotation curve in seconds. At 30 steps a second, both ends counted, it gives the
// 181 samples of kSamples.
constexpr double kSeconds = 6;

// A rotation curve about `axis`: still at 0 until `from`, then through `angles` (radians) one
// every `step` seconds, then still.
struct Turn
{
    int node;
    // 0, 1 or 2 for X, Y or Z: it indexes the quaternion's vector part directly.
    int axis;
    double from;
    double step;
    // Must not be empty, since the last angle is also the one held to the end.
    std::vector<double> angles;
};

// Adds the curve's times and values to `doc` as two accessors and returns the sampler's JSON that
// refers to them. The node is not used here: the caller names it in the channel.
std::string turn_sampler(gltf_test::DocBuilder& doc, const Turn& turn)
{
    // Starts with the identity rotation at time 0. Each time needs four floats in `values`, so the
    // two lists grow together.
    std::vector<float> times{0}, values{0, 0, 0, 1};
    auto add = [&](double t, double angle)
    {
        times.push_back(float(t));
        // A quaternion holds half the angle: a turn of pi about X becomes (1, 0, 0, 0), up to
        // rounding.
        float q[4] = {0, 0, 0, float(std::cos(angle / 2))};
        q[turn.axis] = float(std::sin(angle / 2));
        values.insert(values.end(), q, q + 4);
    };
    // Repeats the rest rotation where the motion starts. Without this key the linear interpolation
    // would spread the first turn over the whole time from 0, and there would be no still stretch
    // to reduce.
    add(turn.from, 0);
    for (size_t k = 0; k < turn.angles.size(); ++k)
        add(turn.from + turn.step * double(k + 1), turn.angles[k]);
    // Holds the last angle up to the common end: TwinA stops turning at 2.0 + 4 * 0.1 = 2.4 s and
    // then keeps 0.5 radians until 6 s.
    add(kSeconds, turn.angles.back());
    const int input = doc.floats(times, "SCALAR");
    const int output = doc.floats(values, "VEC4");
    return "{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) +
           ",\"interpolation\":\"LINEAR\"}";
}

// The character, written as a .gltf into `dir`.
std::string write_character(const TempDir& dir)
{
    gltf_test::DocBuilder doc;
    std::vector<float> positions, weights;
    std::vector<uint8_t> joints;
    std::vector<uint16_t> indices;
    std::vector<float> inverse_binds;
    for (size_t j = 0; j < std::size(kJoints); ++j)
    {
        const Joint& joint = kJoints[j];
        // All three corners lie exactly `size` from the joint, so an angular error of the joint
        // moves none of them by more than that radius allows.
        const float corners[3][3] = {{joint.size, 0, 0}, {0, joint.size, 0}, {0, 0, -joint.size}};
        for (const auto& corner : corners)
        {
            // Taken before the position is added, so it is the number of the vertex about to be
            // written. No vertex is shared: the triangles are 0 1 2, 3 4 5 and so on.
            indices.push_back(uint16_t(positions.size() / 3));
            for (int i = 0; i < 3; ++i)
                positions.push_back(joint.world[i] + corner[i]);
            // Each vertex follows one joint with full weight, so its error comes from that joint
            // and its parents alone. The number is the place in the skin's joint list, not the
            // node.
            joints.insert(joints.end(), {uint8_t(j), 0, 0, 0});
            weights.insert(weights.end(), {1, 0, 0, 0});
        }
        // Column by column, as glTF stores matrices, so the translation comes last. With no
        // rotation at rest, the inverse of the bind matrix is just the negated world position.
        const float inverse[16] = {
            1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -joint.world[0], -joint.world[1], -joint.world[2], 1};
        inverse_binds.insert(inverse_binds.end(), inverse, inverse + 16);
    }
    gltf_test::SkinnedTriangle mesh;
    mesh.positions = doc.floats(positions, "VEC3");
    // 5123 is glTF's component type for unsigned 16-bit integers and has to agree with the element
    // type of `indices`.
    mesh.indices = doc.accessor(doc.view(gltf_test::bytes_of(indices)), 5123, int(indices.size()), "SCALAR");
    mesh.joints = doc.joints(joints);
    mesh.weights = doc.floats(weights, "VEC4");
    doc.meshes = "[" + gltf_test::DocBuilder::mesh_json(mesh) + "]";
    const int binds = doc.floats(inverse_binds, "MAT4");

    doc.nodes = R"({"name":"Body","mesh":0,"skin":0})";
    for (size_t j = 0; j < std::size(kJoints); ++j)
    {
        // glTF lists children on the parent, whereas kJoints names the parent on the child, so the
        // links are turned round here: Hips gets "2,5,6". A leaf leaves the member out, as glTF
        // allows no empty list.
        std::string children;
        for (size_t c = 0; c < std::size(kJoints); ++c)
            if (kJoints[c].parent == int(j + 1))
                children += (children.empty() ? "" : ",") + std::to_string(c + 1);
        const float* t = kJoints[j].local;
        doc.nodes += ",{\"name\":\"" + std::string(kJoints[j].name) + "\",\"translation\":[" +
                     std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) + "]" +
                     (children.empty() ? "" : ",\"children\":[" + children + "]") + "}";
    }
    doc.nodes = "[" + doc.nodes + "]";
    // The joints must stand in kJoints order, because both the vertices' joint numbers and the
    // inverse bind matrices count by it.
    doc.skins = "[{\"joints\":[1,2,3,4,5,6,7],\"inverseBindMatrices\":" + std::to_string(binds) + "}]";
    doc.scenes = "[{\"nodes\":[0,1]}]";

    // Hips sways slowly all along; the others hold still for seconds, then turn fast.
    const double pi = 3.14159265358979;
    // Node, axis, start, step and angles. Nodes 5 and 7, the twins, share one curve; node 6,
    // Holder, has none. Hand turns by pi within 0.2 s.
    const Turn turns[] = {
        {1, 1, 0.0, 1.0, {0.1, -0.1, 0.1, -0.1, 0.1}},
        {2, 2, 1.0, 0.1, {0.5, 1.2, 1.6}},
        {3, 1, 3.0, 0.05, {0.8, -0.8, 0.8, -0.8, 0.8, 0.0}},
        {4, 0, 3.5, 0.1, {pi / 2, pi}},
        {5, 0, 2.0, 0.1, {1.0, -1.0, 1.5, 0.5}},
        {7, 0, 2.0, 0.1, {1.0, -1.0, 1.5, 0.5}},
    };
    std::string samplers, channels;
    for (size_t k = 0; k < std::size(turns); ++k)
    {
        // Sampler k and channel k are added in the same pass, which keeps the channel's sampler
        // number right.
        samplers += (k ? "," : "") + turn_sampler(doc, turns[k]);
        channels += std::string(k ? "," : "") + "{\"sampler\":" + std::to_string(k) +
                    ",\"target\":{\"node\":" + std::to_string(turns[k].node) + ",\"path\":\"rotation\"}}";
    }
    doc.animations = "[{\"name\":\"moves\",\"samplers\":[" + samplers + "],\"channels\":[" + channels + "]}]";
    const std::string path = dir.file("character.gltf");
    quorv_test::write_file(path, doc.gltf());
    return path;
}

// One export of the character, read back from disk: both files and the JSON report of the
// animation export.
struct Played
{
    WrittenFile mesh, animation;
    nlohmann::json report;
};

// The error text is part of the file names, so two exports into one folder stay apart: "e0" and
// "e0.002000". Failures are EXPECTs because an ASSERT cannot be used in a function that returns a
// value.
Played export_at(const TempDir& dir, const std::string& scene, const std::string& error)
{
    const std::string stem = dir.file("e" + error);
    const auto mesh = run_quorv({"export", scene, "-o", stem + ".vn3", "-q"});
    EXPECT_EQ(mesh.status, 0) << mesh.err;
    const auto animation = run_quorv(
        {"export", scene, "-o", stem + ".vna", "--key-error", error, "--report", stem + ".json", "-q"});
    EXPECT_EQ(animation.status, 0) << animation.err;
    return {load_written_file(stem + ".vn3"), load_written_file(stem + ".vna"),
            nlohmann::json::parse(quorv_test::read_file(stem + ".json"))};
}

double distance(const Vec3& a, const Vec3& b)
{
    return std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1]) +
                     double(a[2] - b[2]) * (a[2] - b[2]));
}

// Sums the keys over the whole tree, root included.
size_t key_count(const AnimObj& tree)
{
    size_t keys = 0;
    visit_depth_first(&tree, [&](const AnimObj* bone, int) { keys += size_t(bone->keys().count()); });
    return keys;
}

// Counts from the mesh's first bone, not from the file's. Returns -1 for an unknown name, so
// callers check before they index with it.
int bone_index(const MeshFile& file, const char* name)
{
    for (int b = 0; b < file.mesh(0).bone_count; ++b)
        if (std::string(file.bone_name(file.bone(file.mesh(0).first_bone + b))) == name)
            return b;
    return -1;
}

// The chord between two rotations at unit distance.
double chord(const RigidTransform& a, const RigidTransform& b)
{
    // The dot product is the cosine of half the angle between the rotations, so the result is
    // twice the sine of that half: 90 degrees give a dot of 0.7071 and a chord of 1.414. Squaring
    // makes q and -q, the same rotation, count as equal, and the max keeps rounding above 1 from
    // giving a NaN.
    double dot = 0;
    for (int i = 0; i < 4; ++i)
        dot += double(a.rotation[size_t(i)]) * b.rotation[size_t(i)];
    return 2.0 * std::sqrt(std::max(0.0, 1.0 - dot * dot));
}

// Exports the character once for the whole suite, since each export runs the program twice. The
// tests share the results and must only read them.
class KeyReduction : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        const std::string scene = write_character(*dir_);
        // An error of 0 keeps every key, which makes this the motion the reduced export is
        // measured against.
        full_ = new Played(export_at(*dir_, scene, "0"));
        reduced_ = new Played(export_at(*dir_, scene, std::to_string(kError)));
    }
    static void TearDownTestSuite()
    {
        delete reduced_;
        delete full_;
        delete dir_;
    }
    // A distance in the units of the vertices, as it is compared with how far they move.
    static constexpr double kError = 0.002;
    static constexpr size_t kSamples = size_t(kSeconds * 30) + 1;
    // Sample 0 falls at 33 ms and sample 180 at 5973 ms.
    static float grid_ms(size_t j) { return float(33 * (j + 1)); } // where the full bake shows sample j

    static TempDir* dir_;
    static Played* full_;
    static Played* reduced_;
};
TempDir* KeyReduction::dir_ = nullptr;
Played* KeyReduction::full_ = nullptr;
Played* KeyReduction::reduced_ = nullptr;

TEST_F(KeyReduction, EveryVertexStaysWithinTheStatedErrorAtEveryGridTime)
{
    ASSERT_TRUE(full_->mesh.mesh && full_->animation.animation && reduced_->animation.animation);
    const MeshFile& file = *full_->mesh.mesh;
    const AnimObj& full = *full_->animation.animation->tree(0).engine;
    const AnimObj& reduced = *reduced_->animation.animation->tree(0).engine;
    ASSERT_EQ(full.keys().count(), int(kSamples)) << "the root keeps every key";
    EXPECT_EQ(reduced.keys().count(), full.keys().count()) << "so the engine's length is the full bake's";
    EXPECT_EQ(reduced.duration(), full.duration());
    // Fewer than three quarters of the keys, multiplied out to stay in integers.
    EXPECT_LT(key_count(reduced) * 4, key_count(full) * 3) << "long still stretches need few keys";

    const nlohmann::json& stated = reduced_->report["key_reduction"];
    ASSERT_TRUE(stated.is_object()) << reduced_->report.dump();
    EXPECT_DOUBLE_EQ(stated["asked"].get<double>(), kError);
    EXPECT_LE(stated["max"].get<double>(), kError);
    // Holder is the one joint without a curve; its two keys are in the tree's total but not in the
    // report's count.
    EXPECT_EQ(stated["keys_kept"].get<size_t>(), key_count(reduced) - 2)
        << "the bones without a bake keep two";
    EXPECT_FALSE(full_->report.contains("key_reduction"));

    double worst = 0;
    for (size_t j = 0; j < kSamples; ++j)
    {
        // Both motions are posed on the full export's mesh, so only the keys can differ. The bones
        // are chained through their parents first, so an error in Hips also shows at Hand.
        const std::vector<Vec3> a = world_vertices(
            file, file.mesh(0), posed_world(file, file.mesh(0), key_transforms(full, grid_ms(j))));
        const std::vector<Vec3> b = world_vertices(
            file, file.mesh(0), posed_world(file, file.mesh(0), key_transforms(reduced, grid_ms(j))));
        for (size_t v = 0; v < a.size(); ++v)
            worst = std::max(worst, distance(a[v], b[v]));
    }
    // Floats: the files' keys carry single precision, the bound is worked in double.
    EXPECT_LE(worst, stated["max"].get<double>() + 1e-5);
    EXPECT_GT(worst, 0.0) << "some key was dropped where the motion is not still";
}

TEST_F(KeyReduction, BonesThatTurnAlikeStayTogether)
{
    const MeshFile& file = *full_->mesh.mesh;
    // Depth first, the order of the mesh file's bones, so that bone_index() can index this list.
    const std::vector<const AnimObj*> full = [&]
    {
        std::vector<const AnimObj*> bones;
        visit_depth_first(full_->animation.animation->tree(0).engine,
                          [&](const AnimObj* bone, int) { bones.push_back(bone); });
        return bones;
    }();
    std::vector<const AnimObj*> reduced;
    visit_depth_first(reduced_->animation.animation->tree(0).engine,
                      [&](const AnimObj* bone, int) { reduced.push_back(bone); });
    const int a = bone_index(file, "TwinA"), b = bone_index(file, "TwinB");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Each twin is within the error at its farthest vertex, so the two turn apart by at most
    // the sum of what that allows them, at every moment; a twin played late by its gaps would
    // lag the other by a whole turn step in the fast part.
    const double allowed = kError / 0.02 + kError / 0.4;
    // The allowance is 0.1 + 0.005 = 0.105, while even the twins' smallest step, 1 radian, is a
    // chord of 0.96: a lag of one step cannot pass.
    for (size_t j = 0; j < kSamples; ++j)
    {
        const float at = grid_ms(j);
        const double apart = chord(key_transform(*full[size_t(a)], at), key_transform(*full[size_t(b)], at));
        EXPECT_LE(chord(key_transform(*reduced[size_t(a)], at), key_transform(*reduced[size_t(b)], at)),
                  apart + allowed + 1e-5)
            << "at " << at << " ms";
    }
}

TEST(KeyErrorOption, BadValuesAndKeysOfTheirOwnAreUsageErrors)
{
    TempDir dir;
    const std::string scene = write_character(dir);
    // A lenient number parser such as strtod would take several of these: it skips the leading
    // space, accepts "nan" and "inf", and stops after the 1 of "1e".
    for (const char* value : {"-1", "nan", "", "5%%", "101%", "inf", "1e", "%", " 1"})
    {
        const auto run = run_quorv({"export", scene, "-o", dir.file("x.vna"), "--key-error", value});
        EXPECT_EQ(run.status, 1) << "'" << value << "': " << run.err;
        // Status 1 alone could come from another usage error, so the message has to name the
        // option.
        EXPECT_NE(run.err.find("--key-error"), std::string::npos) << run.err;
    }
    // Both ends of the percent range count as valid: 100% passes where 101% fails.
    for (const char* value : {"0", "0.5%", "100%", "0.001"})
        EXPECT_EQ(run_quorv({"export", scene, "-o", dir.file("x.vna"), "--key-error", value, "-q"}).status, 0)
            << value;
    // The two options exclude each other even at an error of 0, which would drop nothing.
    const auto source =
        run_quorv({"export", scene, "-o", dir.file("x.vna"), "--key-error", "0", "--source-keys"});
    EXPECT_EQ(source.status, 1) << source.err;
    const auto json = run_quorv(
        {"export", quorv_test::cli_scene("one-bone.json"), "-o", dir.file("j.vna"), "--key-error", "1%"});
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_NE(json.err.find("--key-error"), std::string::npos) << json.err;
}

TEST(KeyErrorOption, InfoAndVerboseSayHowManyKeysWereKept)
{
    TempDir dir;
    const std::string scene = write_character(dir);
    // Neither this call nor the next passes --key-error, so they also show that reduction is on by
    // default. Info prints the line to standard output, the verbose export to standard error.
    const auto info = run_quorv({"info", scene});
    EXPECT_NE(info.out.find("bone keys kept"), std::string::npos) << info.out;
    const auto verbose = run_quorv({"export", scene, "-o", dir.file("x.vna"), "--verbose"});
    EXPECT_NE(verbose.err.find("bone keys kept"), std::string::npos) << verbose.err;
    const auto all = run_quorv({"export", scene, "-o", dir.file("y.vna"), "--verbose", "--key-error", "0"});
    EXPECT_EQ(all.err.find("bone keys kept"), std::string::npos) << all.err;
}

} // namespace
