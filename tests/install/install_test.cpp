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
          "share/doc/quorv/README.md"})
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
// again it does nothing; a changed scene re-makes only its own file; a changed module all.
TEST(Install, TheCMakeFunctionExportsInABuildThatRerunsOnlyWhenAnInputChanged)
{
    TempDir prefix, build;
    ASSERT_NO_FATAL_FAILURE(install_into(prefix.path()));
    const std::string examples = prefix.file("share/quorv/examples");
    const Ran configured = run({QUORV_CMAKE, "-S", examples + "/cmake", "-B", build.path(), "-G", "Ninja",
                                "-DCMAKE_MAKE_PROGRAM=" QUORV_NINJA, "-DCMAKE_PREFIX_PATH=" + prefix.path()},
                               build.path());
    ASSERT_EQ(configured.status, 0) << configured.output;
    auto ninja = [&] { return run({QUORV_NINJA, "-C", build.path()}, build.path()); };
    auto exports = [](const std::string& output)
    {
        size_t count = 0;
        for (size_t at = 0; (at = output.find("quorv: exporting ", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };

    const Ran first = ninja();
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(exports(first.output), 3u) << first.output;
    EXPECT_EQ(read_file(build.file("characters/walker.vn3")).size(), 10910u);
    EXPECT_EQ(read_file(build.file("characters/walker.vna")).size(), 11000u); // keys reduced by default
    EXPECT_FALSE(read_file(build.file("characters/two-bones.vn3")).empty());

    const Ran second = ninja();
    EXPECT_NE(second.output.find("no work to do"), std::string::npos) << second.output;

    const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(2);
    fs::last_write_time(examples + "/two-bones.json", later);
    const Ran scene_changed = ninja();
    EXPECT_EQ(exports(scene_changed.output), 1u) << scene_changed.output;
    EXPECT_NE(scene_changed.output.find("two-bones.json to two-bones.vn3"), std::string::npos);

    fs::last_write_time(prefix.file("lib/quorv/QuorvExport.dle"), later + std::chrono::seconds(2));
    const Ran module_changed = ninja();
    EXPECT_EQ(exports(module_changed.output), 3u) << module_changed.output;
}

} // namespace
