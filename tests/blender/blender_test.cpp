// The add-on in a real Blender, headless. Blender builds the test character (scenes.py),
// exports it through the add-on's operator and writes its own evaluation of every frame; the
// poses rebuilt from our files must land within the rigid-skinning error that quorv's report
// states for the same export. Blender is then an independent judge of what we write: its
// armature deformation, its constraint, its axes and units against the engine's reading.
#include "host/tools/pose.h"
#include "host/tools/writtenfile.h"
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;

#define SKIP_WITHOUT_BLENDER()                                                                               \
    if (std::string(QUORV_BLENDER).empty())                                                                  \
    GTEST_SKIP() << "no blender: scripts/install-deps.sh --with-blender installs it (and python3-numpy, "    \
                    "which its glTF exporter needs)"

std::string quoted(const std::string& word)
{
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct BlenderRun
{
    int status = -1;
    std::string output; // standard output and error together
};

// blender --background --factory-startup --python-exit-code 1 --python SCRIPT -- WORDS, with
// `environment` ("NAME=value ...") added to the test's own.
BlenderRun run_blender(const std::string& script, const std::vector<std::string>& words,
                       const std::string& environment = "")
{
    TempDir log;
    std::string command = "env " + environment + " " + quoted(QUORV_BLENDER) +
                          " --background --factory-startup --python-exit-code 1 --python " +
                          quoted(std::string(QUORV_BLENDER_SCRIPTS) + "/" + script) + " --";
    for (const std::string& word : words)
        command += " " + quoted(word);
    command += " </dev/null >" + quoted(log.file("log")) + " 2>&1";
    BlenderRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = read_file(log.file("log"));
    return run;
}

using Points = std::vector<Vec3>;

Points points(const nlohmann::json& list)
{
    Points out;
    for (const nlohmann::json& p : list)
        out.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
    return out;
}

double distance(const Vec3& a, const Vec3& b)
{
    const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Each file vertex's Blender vertex: the one at its place in the bind pose (the test's
// meshes have no two vertices at one place; the file repeats a vertex per normal).
std::vector<size_t> match_bind(const Points& file, const Points& blender)
{
    std::vector<size_t> match;
    for (const Vec3& p : file)
    {
        size_t best = 0;
        for (size_t j = 1; j < blender.size(); ++j)
            if (distance(p, blender[j]) < distance(p, blender[best]))
                best = j;
        EXPECT_LT(distance(p, blender[best]), 1e-4)
            << "a file vertex with no Blender vertex at its bind place";
        match.push_back(best);
    }
    return match;
}

// The bones of the file's first tree, depth first as the mesh file's.
std::vector<const AnimObj*> bones_of(const AnimFile& animation)
{
    std::vector<const AnimObj*> bones;
    visit_depth_first(animation.tree(0).engine, [&](const AnimObj* bone, int) { bones.push_back(bone); });
    return bones;
}

// The clip's length on its root's keys: the durations before its last key (the last one holds
// a step past the end).
double clip_seconds(const AnimFile& animation)
{
    const AnimFileBone& root = animation.bone(animation.tree(0).first_bone);
    double seconds = 0;
    for (int k = 0; k + 1 < root.key_count; ++k)
        seconds += animation.key(root, k).duration;
    return seconds;
}

// What quorv's report states for one clip of the GLB exported at `key_error` (quorv's default
// when empty): the largest rigid-skinning error, and the largest distance its key reduction
// allows (0 without one).
struct Reported
{
    double rigid = 0;
    double keys = 0;
};

Reported reported_error(const TempDir& dir, const std::string& glb, const std::string& action,
                        const std::string& key_error)
{
    const std::string report = dir.file(action + "-report.json");
    std::vector<std::string> words{"export",   glb,         "-o",     dir.file("report-" + action + ".vna"),
                                   "--type",   "animation", "--clip", "name:" + action,
                                   "--report", report};
    if (!key_error.empty())
        words.insert(words.end(), {"--key-error", key_error});
    const auto run = run_quorv(words);
    EXPECT_EQ(run.status, 0) << run.err;
    Reported worst;
    const nlohmann::json parsed = nlohmann::json::parse(read_file(report));
    for (const nlohmann::json& mesh : parsed["meshes"])
        worst.rigid = std::max(worst.rigid, mesh["max"].get<double>());
    if (parsed.contains("key_reduction"))
        worst.keys = parsed["key_reduction"]["max"].get<double>();
    for (const nlohmann::json& mesh : parsed["meshes"])
        if (mesh.contains("key_reduction"))
            worst.keys = std::max(worst.keys, mesh["key_reduction"]["max"].get<double>());
    return worst;
}

// Exports the character through the add-on at `key_error` ("" quorv's default) and compares.
void compare_with_blender(const std::string& key_error)
{
    SCOPED_TRACE("key error '" + key_error + "'");
    TempDir dir;
    const BlenderRun blender = run_blender("evaluation.py", {QUORV_ADDON_DIR, dir.path(), key_error});
    EXPECT_EQ(blender.status, 0) << blender.output;
    if (blender.status != 0)
        return;
    const nlohmann::json facts = nlohmann::json::parse(read_file(dir.file("blender.json")));

    std::vector<std::string> files{dir.file("hero.vn3")};
    for (const nlohmann::json& clip : facts["clips"])
        files.push_back(dir.file(clip["file"].get<std::string>()));
    std::vector<std::string> check{"check"};
    check.insert(check.end(), files.begin(), files.end());
    const auto checked = run_quorv(check);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;

    const WrittenFile mesh_file = load_written_file(dir.file("hero.vn3"));
    const MeshFile& file = *mesh_file.mesh;
    EXPECT_EQ(file.mesh_count(), 1); // the body and its hat, merged
    const MeshFileMesh& mesh = file.mesh(0);
    const std::vector<size_t> match =
        match_bind(world_vertices(file, mesh, bind_world(file, mesh)), points(facts["bind"]));

    for (const nlohmann::json& clip : facts["clips"])
    {
        const std::string action = clip["action"];
        SCOPED_TRACE(action);
        const WrittenFile animation = load_written_file(dir.file(clip["file"].get<std::string>()));
        const std::vector<const AnimObj*> bones = bones_of(*animation.animation);
        // The clip starts at the action's first frame: no still pose before it.
        const int frames = clip["last_frame"].get<int>() - clip["first_frame"].get<int>();
        EXPECT_NEAR(clip_seconds(*animation.animation), frames / 30.0, 1e-5);

        const Reported reported = reported_error(dir, dir.file("hero.glb"), action, key_error);
        const double tolerance = reported.rigid + 1e-4;
        double worst = 0, worst_rigid = 0;
        int worst_frame = 0;
        for (size_t k = 0; k < clip["frames"].size(); ++k)
        {
            std::vector<RigidTransform> keys;
            // The engine plays the full bake's sample k at 33 (k + 1) ms (each 1/30 s step cut to
            // whole milliseconds, a key reached when its successor's time has come); a reduced
            // bake shows there what the full one shows.
            for (const AnimObj* bone : bones)
                keys.push_back(key_transform(*bone, 33.0f * float(k + 1)));
            const Points ours = world_vertices(file, mesh, posed_world(file, mesh, keys));
            const Points theirs = points(clip["frames"][k]);
            for (size_t i = 0; i < ours.size(); ++i)
            {
                const double off = distance(ours[i], theirs[match[i]]);
                if (off > worst)
                    worst = off, worst_frame = int(k);
                if (facts["rigid"][match[i]].get<bool>())
                    worst_rigid = std::max(worst_rigid, off);
            }
        }
        EXPECT_LE(worst, tolerance) << "worst at frame " << clip["first_frame"].get<int>() + worst_frame;
        // A vertex of one bone has no blend to lose, only what the key reduction allows: a pose
        // a frame late, another axis or unit shows there at once.
        EXPECT_LT(worst_rigid, reported.keys + 1e-4);
        std::cout << action << ": " << clip["frames"].size() << " frames, worst " << worst
                  << " m, the report's " << reported.rigid << " m, one-bone vertices " << worst_rigid
                  << " m\n";
    }
}

// At quorv's default key error (the keys reduced) and at 0 (every key kept).
TEST(BlenderAddon, PosesRebuiltFromTheFilesMatchBlendersEvaluationAtEveryFrame)
{
    SKIP_WITHOUT_BLENDER();
    compare_with_blender("");
    compare_with_blender("0");
}

TEST(BlenderAddon, BadScenesAreRefusedAndWhatTheFilesCannotHoldIsNamed)
{
    SKIP_WITHOUT_BLENDER();
    TempDir dir;
    const BlenderRun blender =
        run_blender("refusals.py", {QUORV_ADDON_DIR, dir.path(), quorv_test::quorv_program()});
    EXPECT_EQ(blender.status, 0) << blender.output;
}

TEST(BlenderAddon, TheZipInstallsIntoAFreshProfileAndExports)
{
    SKIP_WITHOUT_BLENDER();
    TempDir dir, scripts, config;
    const BlenderRun blender =
        run_blender("install_zip.py", {QUORV_ADDON_ZIP, dir.path(), quorv_test::quorv_program()},
                    "PATH=/usr/bin:/bin BLENDER_USER_SCRIPTS=" + quoted(scripts.path()) +
                        " BLENDER_USER_CONFIG=" + quoted(config.path()));
    EXPECT_EQ(blender.status, 0) << blender.output;
}

} // namespace
