// The shared characters an export refuses, each with its one-line reason: a file this Assimp
// cannot read is refused at import; a scene without a skinned mesh imports (quorv info shows
// it) and its export is refused before the plug-in is asked for anything.
#include "host/cli/runquorv.h"
#include "host/import/assimp/supervise.h"
#include "host/import/sceneloader.h"
#include "host/tools/sceneinfo.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

struct Refusal
{
    const char* path;
    bool imports;       // the scene can be read; only its export is refused
    const char* reason; // what follows "FILE: "
};

const Refusal kRefusals[] = {
    // Assimp 5.2 fails on COLLADA files that split their animation into <animation_clip>s.
    {"assimp/collada/library_animation_clips.dae", false,
     "COLLADA files whose animation is split into <animation_clip>s cannot be read"},
    // A skeleton with three takes and no mesh at all.
    {"ozz/pab/locomotions.fbx", true, "no skinned mesh to export"},
    // The same in COLLADA: skin controllers and a clip but no <geometry>. Assimp's made-up mesh of
    // bone shapes over every node (cameras included) is not asked for, so no character is invented.
    {"ozz/pab/skeleton.dae", true, "no skinned mesh to export"},
    // An inverse bind matrix holding NaN: refused, naming the bone, rather than exported.
    {"bad/simpleskin-inverse-bind-nan.gltf", false,
     "accessors[4] (skins[0].inverseBindMatrices): element 0 holds a value that is not finite"},
};

TEST(RealAssetRefusals, EachRefusalIsOneLineNamingTheFile)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const Refusal& refusal : kRefusals)
    {
        SCOPED_TRACE(refusal.path);
        const std::string path = quorv_test::testdata_dir() + "/" + refusal.path;
        std::string what;
        try
        {
            ImportReport report;
            std::unique_ptr<Scene> scene = import_scene_file(path, ImportOptions{}, report);
            EXPECT_TRUE(refusal.imports) << "read although Assimp 5.2 could not: is this a newer Assimp?";
            const std::string info = describe_scene(path, *scene, report);
            EXPECT_NE(info.find("export: refused"), std::string::npos) << info;
            require_skinned_mesh(path, *scene);
            ADD_FAILURE() << "the export was not refused";
        }
        catch (const SceneError& error)
        {
            what = error.what();
        }
        EXPECT_EQ(what.rfind(path + ": " + refusal.reason, 0), 0u) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
}

// The same refusals through the command line: a non-zero exit, one error line naming the
// file, and no output file at all.
TEST(RealAssetRefusals, TheCommandLineExportWritesNothing)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    for (const Refusal& refusal : kRefusals)
    {
        SCOPED_TRACE(refusal.path);
        const std::string path = quorv_test::testdata_dir() + "/" + refusal.path;
        quorv_test::TempDir dir;
        const quorv_test::QuorvRun run =
            quorv_test::run_quorv({"export", path, "-o", dir.file("character.vn3")});
        EXPECT_NE(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.err.find("quorv: error: " + path + ": " + refusal.reason), std::string::npos)
            << run.err;
        EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{}) << run.out;
    }
}

// The Assimp reader is a library of its own: without it an FBX or COLLADA file is refused with
// a message that names it, while glTF (our own reader) and JSON scenes export all the same.
TEST(RealAssetRefusals, OnlyAFileThatNeedsAssimpNeedsItsReader)
{
    quorv_test::TempDir dir;
    quorv_test::RunOptions without;
    without.environment = {"QUORV_ASSIMP_READER=" + dir.file("libquorvassimp.so")};
    const std::string dae = dir.file("character.dae");
    quorv_test::write_file(dae, "<COLLADA/>");
    const quorv_test::QuorvRun refused =
        quorv_test::run_quorv({"export", dae, "-o", dir.file("character.vn3")}, without);
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find(dae + ": cannot be read: the Assimp reader " + dir.file("libquorvassimp.so") +
                               " is missing"),
              std::string::npos)
        << refused.err;
    for (const std::string& scene :
         {quorv_test::cli_scene("one-bone.json"), std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb"})
    {
        const quorv_test::QuorvRun run =
            quorv_test::run_quorv({"export", scene, "-o", dir.file("one.vn3")}, without);
        EXPECT_EQ(run.status, 0) << scene << ": " << run.err;
    }
}

// The exporter module loads while the reader's child reads the file; which fault is told
// stays as if it loaded after: a file that cannot be read first, else the missing module.
TEST(RealAssetRefusals, AModuleLoadedWhileTheReaderRunsIsJudgedAfterTheRead)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    quorv_test::TempDir dir;
    const std::string damaged = dir.file("damaged.dae");
    quorv_test::write_file(damaged, "<COLLADA/>");
    const std::string missing = dir.file("none.dle");
    struct Case
    {
        std::string scene;
        int status;
        std::string names;
    };
    const Case cases[] = {
        {damaged, 2, damaged + ": "},
        {quorv_test::testdata_dir() + "/ozz/pab/skeleton.dae", 6, missing + ": no such file"},
    };
    for (const Case& c : cases)
    {
        const quorv_test::QuorvRun run = quorv_test::run_quorv(
            {"export", c.scene, "-o", dir.file("character.vna"), "--module", missing});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_EQ(quorv_test::folder_entries(dir.path()), (std::vector<std::string>{"damaged.dae"}));
    }
}

} // namespace

// The damaged copies of shared characters (bad/SOURCE.txt says what each once did): each is
// refused with one error line and exit 2, and nothing is written. The FBX reader's crash and
// the COLLADA reader's unbounded growth end in the supervised reader's child.
TEST(RealAssetRefusals, EveryDamagedCopyIsOneErrorLineAndExitTwo)
{
    if (quorv_test::testdata_dir().empty())
        GTEST_SKIP() << "no shared test data beside this clone (../shared/testdata)";
    const struct
    {
        const char* file;
        const char* says; // a part of the error line
    } cases[] = {
        {"riggedsimple-keyframe-1e38.gltf", "past 1e9 in magnitude"},
        {"simpleskin-inverse-bind-1e38.gltf", "past 1e9 in magnitude"},
        {"simpleskin-inverse-bind-nan.gltf", "not finite"},
        {"simpleskin-node-translation-1e38.gltf", "past 1e9 in magnitude"},
        {"maya-sausage-bytes-changed.fbx", "the FBX reader failed on"},
        {"box-nested-animation-one-byte-changed.dae", "COLLADA"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = quorv_test::testdata_dir() + "/bad/" + c.file;
        // Without a memory limit (sanitizer builds) the damaged COLLADA file grows past 4 GB.
        if (std::string(c.file).find(".dae") != std::string::npos && !reader_memory_limit_supported())
            continue;
        quorv_test::TempDir dir;
        const quorv_test::QuorvRun run =
            quorv_test::run_quorv({"export", path, "-o", dir.file("character.vn3"), "--max-memory", "2G"});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("quorv: error: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(quorv_test::folder_entries(dir.path()), std::vector<std::string>{}) << run.out;
    }
}
