// The installed tree: what `cmake --install` puts where, the program working from any folder
// (and after the tree was moved), and quorv_export() in a CMake project built through Ninja.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace
{

namespace fs = std::filesystem;
using quorv_test::read_file;
using quorv_test::TempDir;

struct Ran
{
    int status = -1;
    std::string output; // standard output and error
};

std::string quoted(const std::string& word)
{
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Runs `words` in `folder` through the shell, with the variables that would point quorv
// elsewhere unset, and keeps what it said.
Ran run(const std::vector<std::string>& words, const std::string& folder)
{
    std::string command = "cd " + quoted(folder) + " && env -u QUORV_MODULE -u LD_LIBRARY_PATH";
    for (const std::string& word : words)
        command += " " + quoted(word);
    command += " 2>&1";
    Ran ran;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return ran;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        ran.output.append(buffer, n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// The build's installation into `prefix`.
void install_into(const std::string& prefix)
{
    const Ran installed = run({QUORV_CMAKE, "--install", QUORV_BUILD_DIR, "--prefix", prefix}, prefix);
    ASSERT_EQ(installed.status, 0) << installed.output;
}

// Every file below `root`, relative to it, sorted.
std::vector<std::string> files_below(const std::string& root)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Install, PutsTheProgramItsPartsTheSamplesAndTheDocumentationInPlace)
{
    TempDir prefix;
    ASSERT_NO_FATAL_FAILURE(install_into(prefix.path()));
    const std::vector<std::string> files = files_below(prefix.path());
    for (const char* expected :
         {"bin/quorv", "lib/quorv/QuorvExport.dle", "lib/quorv/libquorvhostsdk.so",
          "lib/quorv/libquorvplatform.so", "lib/cmake/quorv/quorvConfig.cmake",
          "lib/cmake/quorv/quorvConfigVersion.cmake", "share/quorv/examples/walker.glb",
          "share/quorv/examples/cmake/CMakeLists.txt", "share/man/man1/quorv.1", "share/doc/quorv/cli.md",
          "share/doc/quorv/README.md", "share/doc/quorv/blender.md", "share/quorv/blender/__init__.py",
          "share/quorv/blender/exportrun.py", "share/quorv/io_scene_quorv.zip"})
        EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;
    // quorv alone in bin/; no test program or fake module anywhere.
    for (const std::string& file : files)
    {
        EXPECT_TRUE(file.rfind("bin/", 0) != 0 || file == "bin/quorv") << file;
        EXPECT_EQ(file.find("fake-"), std::string::npos) << file;
        EXPECT_EQ(file.find("_tests"), std::string::npos) << file;
    }
}

TEST(Install, TheInstalledProgramRunsTheDemoFromAnotherFolderAndAfterTheTreeMoved)
{
    TempDir root, elsewhere;
    const std::string prefix = root.file("prefix");
    fs::create_directory(prefix);
    ASSERT_NO_FATAL_FAILURE(install_into(prefix));

    // Its own module and sample, not the build's.
    const Ran version = run({prefix + "/bin/quorv", "--version"}, elsewhere.path());
    ASSERT_EQ(version.status, 0) << version.output;
    EXPECT_NE(version.output.find("module " + prefix + "/lib/quorv/QuorvExport.dle\n"), std::string::npos)
        << version.output;
    const Ran demo = run({prefix + "/bin/quorv", "demo"}, elsewhere.path());
    ASSERT_EQ(demo.status, 0) << demo.output;
    EXPECT_EQ(demo.output.rfind("quorv demo: exporting " + prefix + "/share/quorv/examples/walker.glb\n", 0),
              0u)
        << demo.output;
    const std::string mesh = read_file(elsewhere.file("quorv-demo/walker.vn3"));
    EXPECT_EQ(mesh.size(), 10910u);

    // The run paths are relative: the moved tree works as before.
    const std::string moved = root.file("moved");
    fs::rename(prefix, moved);
    TempDir third;
    const Ran again = run({moved + "/bin/quorv", "demo", "-q"}, third.path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(read_file(third.file("quorv-demo/walker.vn3")), mesh);
}

// The example project: configured against the installed package, built through Ninja; built
// again it does nothing, though its scenes write files that only quorv's own list names (every
// clip, a wildcard, two skeletons, an asset file's stems); a changed scene, asset file or
// external buffer re-makes only that scene's files; a changed module all.
TEST(Install, TheCMakeFunctionExportsInABuildThatRerunsOnlyWhenAnInputChanged)
{
    TempDir prefix, build;
    ASSERT_NO_FATAL_FAILURE(install_into(prefix.path()));
    const std::string examples = prefix.file("share/quorv/examples");
    // The inputs are made an hour old, so that a touch (the time now) is later than every file
    // the build wrote before it, and never in the future (or the re-configured build.ninja
    // would stay older than the scene that caused it).
    for (const auto& entry : fs::recursive_directory_iterator(prefix.path()))
        if (entry.is_regular_file())
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    const Ran configured = run({QUORV_CMAKE, "-S", examples + "/cmake", "-B", build.path(), "-G", "Ninja",
                                "-DCMAKE_MAKE_PROGRAM=" QUORV_NINJA, "-DCMAKE_PREFIX_PATH=" + prefix.path()},
                               build.path());
    ASSERT_EQ(configured.status, 0) << configured.output;
    auto ninja = [&] { return run({QUORV_NINJA, "-C", build.path()}, build.path()); };
    // The outputs each command was run for, by the name its comment gives.
    auto exports = [](const std::string& output)
    {
        std::vector<std::string> names;
        const std::string mark = " to ";
        for (size_t at = 0; (at = output.find("quorv: exporting ", at)) != std::string::npos; ++at)
        {
            const size_t to = output.find(mark, at), end = output.find('\n', at);
            names.push_back(output.substr(to + mark.size(), end - to - mark.size()));
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    using Names = std::vector<std::string>;

    const Ran first = ninja();
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(exports(first.output), (Names{"rider.vna", "two-bones.vn3", "walker.vn3", "walker_cm.vna"}));
    EXPECT_EQ(read_file(build.file("characters/walker.vn3")).size(), 10910u);
    EXPECT_EQ(read_file(build.file("characters/walker_Walk.vna")).size(), 11000u); // keys reduced by default
    for (const char* file :
         {"walker_Idle.vna", "walk_cycle.vna", "idle_loop.vna", "rider_Hips_Run_Fast.vna",
          "rider_Hips_Run_Slow.vna", "rider_Tail_Run_Fast.vna", "rider_Tail_Run_Slow.vna", "two-bones.vn3"})
        EXPECT_FALSE(read_file(build.file(std::string("characters/") + file)).empty()) << file;

    const Ran second = ninja();
    EXPECT_NE(second.output.find("no work to do"), std::string::npos) << second.output;

    const std::vector<std::pair<std::string, Names>> touched = {
        {"two-bones.json", {"two-bones.vn3"}},
        {"cmake/art/rider.bin", {"rider.vna"}},             // an external buffer, through the depfile
        {"cmake/art/walker.quorv.json", {"walker_cm.vna"}}, // re-configured, then re-made
        {"cmake/art/rider.gltf", {"rider.vna"}},
    };
    for (const auto& [file, remade] : touched)
    {
        fs::last_write_time(examples + "/" + file, fs::file_time_type::clock::now());
        const Ran changed = ninja();
        ASSERT_EQ(changed.status, 0) << changed.output;
        EXPECT_EQ(exports(changed.output), remade) << file << "\n" << changed.output;
        EXPECT_NE(ninja().output.find("no work to do"), std::string::npos) << file;
    }

    fs::last_write_time(prefix.file("lib/quorv/QuorvExport.dle"), fs::file_time_type::clock::now());
    const Ran module_changed = ninja();
    EXPECT_EQ(exports(module_changed.output).size(), 4u) << module_changed.output;
}

// What quorv_export() refuses at configure time: a scene that is not there to be listed, and
// OPTIONS shared by scenes they do not apply to; each message says the form that works.
TEST(Install, TheCMakeFunctionRefusesAMissingSceneAndSharedOptionsThatCannotApply)
{
    TempDir prefix, project;
    ASSERT_NO_FATAL_FAILURE(install_into(prefix.path()));
    const std::string examples = prefix.file("share/quorv/examples");
    struct Case
    {
        std::string call;
        std::vector<std::string> said; // in the configure's output
    };
    const std::vector<Case> cases = {
        {"quorv_export(t SCENE gen/hero.glb OUTPUT hero.vn3)",
         {"gen/hero.glb does not exist at", "list them", "all in its OUTPUT"}},
        {"quorv_export(t SCENE " + examples + "/walker.glb " + examples +
             "/two-bones.json OUTPUT w.vna t.vn3 OPTIONS --clip Walk)",
         {"do not apply to", "--clip applies to glTF, FBX and COLLADA scenes",
          "Give each scene its own OPTIONS", "/two-bones.json OUTPUT t.vn3 OPTIONS --clip Walk"}},
    };
    for (const Case& c : cases)
    {
        TempDir build;
        quorv_test::write_file(
            project.file("CMakeLists.txt"),
            "cmake_minimum_required(VERSION 3.20)\nproject(p NONE)\nfind_package(quorv REQUIRED)\n" + c.call +
                "\n");
        const Ran configured =
            run({QUORV_CMAKE, "-S", project.path(), "-B", build.path(), "-G", "Ninja",
                 "-DCMAKE_MAKE_PROGRAM=" QUORV_NINJA, "-DCMAKE_PREFIX_PATH=" + prefix.path()},
                build.path());
        EXPECT_NE(configured.status, 0) << c.call;
        // CMake wraps its messages: compare with the line breaks and indents taken out.
        std::string flat;
        for (char ch : configured.output)
            if (ch == '\n')
                flat += ' ';
            else if (!(ch == ' ' && !flat.empty() && flat.back() == ' '))
                flat += ch;
        for (const std::string& words : c.said)
            EXPECT_NE(flat.find(words), std::string::npos) << words << "\n" << configured.output;
    }
}

} // namespace
