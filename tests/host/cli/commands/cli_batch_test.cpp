// quorv export A B ... -d OUTDIR [-j N]: every scene in a process of its own, a table at the
// end, the largest status; what is wrong with the batch as a whole refused before any work.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using quorv_test::cli_scene;
using quorv_test::folder_entries;
using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;

// The scenes end with 0, 2, 4 and 0, so the batch ends with 4. The failing ones stand between the
// good ones, which shows that a failure does not stop the scenes after it.
TEST(CliBatch, ExportsEveryScenePrintsATableAndExitsWithTheLargestStatus)
{
    TempDir out;
    const std::vector<std::string> arguments{"export",
                                             cli_scene("one-bone.json"),
                                             cli_scene("malformed.json"),
                                             cli_scene("empty.json"),
                                             cli_scene("no-skin.json"),
                                             "-d",
                                             out.path()};
    const auto run = run_quorv(arguments);
    EXPECT_EQ(run.status, 4) << run.err; // the export failure outranks the unreadable scene
    // Failed scenes leave no file behind, not even an empty one.
    EXPECT_EQ(folder_entries(out.path()), (std::vector<std::string>{"no-skin.vn3", "one-bone.vn3"}));
    EXPECT_EQ(read_file(out.file("one-bone.vn3")).size(), 240u);

    // The scene column is as wide as the longest path, here malformed.json's. The other names must
    // stay shorter, or these unsigned differences wrap: one-bone.json needs 1 space, no-skin.json
    // 2 and empty.json 4.
    const std::string pad(cli_scene("malformed.json").size() - cli_scene("one-bone.json").size(), ' ');
    const std::string pad_skin(cli_scene("malformed.json").size() - cli_scene("no-skin.json").size(), ' ');
    const std::string pad_empty(cli_scene("malformed.json").size() - cli_scene("empty.json").size(), ' ');
    // 5 is the length of the heading "scene".
    const std::string pad_head(cli_scene("malformed.json").size() - 5, ' ');
    // Compared as a whole, so the order of the rows, which is that of the arguments, is checked
    // too.
    EXPECT_EQ(run.out, "scene" + pad_head + "  status  result\n" + cli_scene("one-bone.json") + pad +
                           "       0  " + out.file("one-bone.vn3") +
                           " (240 bytes: 1 mesh, 3 vertices, 1 triangle, 1 bone)\n" +
                           cli_scene("malformed.json") + "       2  the scene cannot be read\n" +
                           cli_scene("empty.json") + pad_empty + "       4  the export failed\n" +
                           cli_scene("no-skin.json") + pad_skin + "       0  " + out.file("no-skin.vn3") +
                           " (8 bytes: 0 meshes, 0 vertices, 0 triangles, 0 bones)\n"
                           "4 scenes: 2 written, 2 failed; exit status 4\n");
    // Each scene's own messages, whole lines, naming its file; no progress lines off a terminal.
    for (const char* scene : {"malformed.json", "empty.json", "no-skin.json"})
        EXPECT_NE(run.err.find("quorv: " + std::string(scene[0] == 'n' ? "warning: " : "error: ") +
                               cli_scene(scene) + ": "),
                  std::string::npos)
            << scene << run.err;
    EXPECT_EQ(run.err.find("[1/4]"), std::string::npos) << run.err;

    // Side by side, the same files and the same table.
    TempDir parallel;
    std::vector<std::string> with_jobs = arguments;
    // Relies on the output folder being the last argument; -j may only be added after this.
    with_jobs.back() = parallel.path();
    with_jobs.insert(with_jobs.end(), {"-j", "3"});
    const auto side_by_side = run_quorv(with_jobs);
    EXPECT_EQ(side_by_side.status, 4);
    EXPECT_EQ(read_file(parallel.file("one-bone.vn3")), read_file(out.file("one-bone.vn3")));
    std::string table = side_by_side.out;
    // Puts the first run's folder in place of this one's so that the tables can be compared.
    // Folders appear only in the last, unpadded column, so a path of another length shifts
    // nothing. The loop ends because the new text does not contain the old.
    for (size_t at; (at = table.find(parallel.path())) != std::string::npos;)
        table.replace(at, parallel.path().size(), out.path());
    // With three jobs the scenes may finish in any order, yet the rows must still follow the
    // arguments.
    EXPECT_EQ(table, run.out);
}

TEST(CliBatch, TheOptionsReachEveryScene)
{
    TempDir out;
    // One scene with -d is a batch too, and these options must get through to the process that
    // exports it.
    const auto run = run_quorv(
        {"export", cli_scene("one-bone.json"), "-d", out.path(), "--type", "animation", "--stats", "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(folder_entries(out.path()), std::vector<std::string>{"one-bone.vna"});
    EXPECT_EQ(run.out, ""); // quiet: no table
    // Said by the scene's own export, once.
    const std::string warning = "--stats: the exporter shows statistics after a mesh export only";
    EXPECT_NE(run.err.find(warning), std::string::npos) << run.err;
    // The first and the last place being the same means one occurrence. The check before it is
    // needed, as two searches that find nothing would also agree.
    EXPECT_EQ(run.err.find(warning), run.err.rfind(warning)) << run.err;

    TempDir shown;
    // Shows the opposite of -q: the exporter's own messages come through and the table is printed,
    // with "scene" in the singular.
    const auto verbose = run_quorv({"export", cli_scene("one-bone.json"), "-d", shown.path(), "-v"});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("[Vornak Exporter]"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.out.find("1 scene: 1 written, 0 failed; exit status 0\n"), std::string::npos)
        << verbose.out;
}

TEST(CliBatch, OnATerminalEachFinishedSceneHasAProgressLine)
{
    TempDir out;
    // Progress lines are written only when the output is a terminal. A terminal turns "\n" into
    // "\r\n", hence the line ends expected below.
    const auto run = quorv_test::run_quorv_on_terminal(
        {"export", cli_scene("one-bone.json"), cli_scene("empty.json"), "-d", out.path()});
    EXPECT_EQ(run.status, 4) << run.out;
    EXPECT_NE(
        run.out.find("[1/2] " + cli_scene("one-bone.json") + ": wrote " + out.file("one-bone.vn3") + "\r\n"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("[2/2] " + cli_scene("empty.json") + ": the export failed (status 4)\r\n"),
              std::string::npos)
        << run.out;
}

// The processes whose command line names `word`.
size_t processes_naming(const std::string& word)
{
    // Reads each /proc/PID/cmdline, where arguments are separated by zero bytes, so `word` must
    // lie within one argument. A process that has ended but has not been waited for has an empty
    // command line and is not counted.
    size_t found = 0;
    for (const std::string& entry : folder_entries("/proc"))
        if (std::isdigit(static_cast<unsigned char>(entry[0])) &&
            read_file("/proc/" + entry + "/cmdline").find(word) != std::string::npos)
            ++found;
    return found;
}

// Counts the files in `folder` whose names start with `prefix`.
size_t files_starting(const std::string& folder, const std::string& prefix)
{
    // Also polled before quorv has made the folder, so a missing folder has to count as holding no
    // files.
    const std::vector<std::string> names = folder_entries(folder);
    return std::count_if(names.begin(), names.end(),
                         [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

// A cancelled build: SIGINT or SIGTERM to quorv stops the exports that are running, waits for
// them, says what was written, what failed and what was not started, and ends by the signal.
// A batch killed outright takes its exports with it: none is alive half a second later, and
// none leaves a temporary file (the exports make named ones here, the harder case).
TEST(CliBatch, AStoppedOrKilledBatchLeavesNoExportRunningAndSaysWhatWasDone)
{
    const std::string walker = read_file(std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb");
    for (int signal : {SIGINT, SIGTERM, SIGKILL})
    {
        SCOPED_TRACE(strsignal(signal));
        // Standard output is caught in a folder of its own, so that the counts in `out` see only
        // what the batch put there.
        TempDir scenes, out, streams;
        // Neither level exists yet, so the batch has to make both. The path also serves to
        // recognise its processes later.
        const std::string folder = out.file("deep/er");
        std::vector<std::string> words{quorv_test::quorv_program(), "export", "-d", folder, "-j", "4"};
        // Ten times the number of jobs, so that scenes are still waiting when the signal arrives.
        // The summary's format string below repeats the 40.
        constexpr int count = 40;
        for (int i = 0; i < count; ++i)
        {
            // Every output takes its name from its scene, so the prefix "walker" counts finished
            // files and ".quorv-" temporary ones.
            words.push_back(scenes.file("walker" + std::to_string(i) + ".glb"));
            quorv_test::write_file(words.back(), walker);
        }
        // The pointers lead into the strings of `words`, which must not change or move from here
        // to execv. The list ends with a null pointer, as execv requires.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string said = streams.file("stdout");
        const pid_t batch = fork();
        // The child leaves by _exit on failure, so that it does not run the test program's exit
        // handlers or write out its buffered output a second time.
        if (batch == 0)
        {
            const int fd = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = open("/dev/null", O_WRONLY);
            if (fd < 0 || null < 0 || dup2(fd, 1) < 0 || dup2(null, 2) < 0 ||
                setenv("QUORV_TEST_SAVE_NAMED", "1", 1) != 0)
                _exit(127);
            // Returns only if the program could not be started.
            execv(argv[0], argv.data());
            _exit(127);
        }
        ASSERT_GT(batch, 0);
        // Work is under way once the first file is there (the folder made with its parent).
        while (files_starting(folder, "walker") == 0)
            usleep(1000);
        // Goes to the batch process alone, unlike Ctrl-C on a terminal, which reaches the whole
        // foreground group. The exports therefore stop only if the batch sees to it.
        kill(batch, signal);
        int status = 0;
        ASSERT_EQ(waitpid(batch, &status, 0), batch);
        // The batch must really die by the signal; an ordinary exit with 128 plus its number would
        // fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        // A killed batch cannot wait for its exports, so they get half a second. After SIGINT and
        // SIGTERM there is no pause: they must be gone by the time the batch has ended.
        if (signal == SIGKILL)
            usleep(500 * 1000);
        EXPECT_EQ(processes_naming(folder), 0u) << "an export outlived the batch";
        EXPECT_EQ(files_starting(folder, ".quorv-"), 0u) << "a temporary file was left";
        const size_t written = files_starting(folder, "walker");
        // Proves that the signal came while there was work left; otherwise the checks around it
        // would say little.
        EXPECT_LT(written, static_cast<size_t>(count));
        // SIGKILL cannot be caught, so there is no summary to read.
        if (signal == SIGKILL)
            continue;
        // The summary, last: what the table lists matches what is in the folder.
        const std::string text = read_file(said);
        const std::string stopped = signal == SIGINT ? "SIGINT" : "SIGTERM";
        const size_t last = text.rfind(" scenes: ");
        ASSERT_NE(last, std::string::npos) << text;
        // Goes back from the last " scenes: " to the start of its line. If no newline comes before
        // it, npos + 1 is 0 and the text is taken from its beginning.
        const std::string summary = text.substr(text.rfind('\n', last) + 1);
        size_t listed_written = 0, failed = 0, not_started = 0;
        char by[16] = {};
        // All four fields must be read. %15s leaves room for the closing zero in by[16].
        ASSERT_EQ(std::sscanf(summary.c_str(),
                              "40 scenes: %zu written, %zu failed, %zu not started; stopped by %15s",
                              &listed_written, &failed, &not_started, by),
                  4)
            << summary;
        EXPECT_EQ(listed_written, written) << text;
        // Every scene is in exactly one of the three groups, so an export cut short by the signal
        // must not drop out of the count.
        EXPECT_EQ(listed_written + failed + not_started, 40u) << text;
        EXPECT_GT(not_started, 0u) << text;
        EXPECT_EQ(std::string(by), stopped);
        EXPECT_NE(text.find("not started\n"), std::string::npos) << text;
    }
}

TEST(CliBatch, WhatWouldFailTheWholeBatchIsRefusedBeforeAnyWork)
{
    TempDir elsewhere;
    // A second scene with the same file name in another folder, for the name clash; it also serves
    // as a file standing where a folder is wanted.
    quorv_test::write_file(elsewhere.file("one-bone.json"), read_file(cli_scene("one-bone.json")));
    const std::string scene = cli_scene("one-bone.json");
    struct Case
    {
        // {out} is filled in for each case, because its folder does not exist yet when the table
        // is built.
        std::vector<std::string> arguments; // "{out}" is the output folder
        int status;
        std::string message;
    };
    // In the first case the clashing scenes are the first and the third, so comparing neighbours
    // would not find them. Mistakes in the arguments give 1, an unusable output folder 5 and a
    // missing module 6.
    const std::vector<Case> cases = {
        {{"export", scene, cli_scene("empty.json"), elsewhere.file("one-bone.json"), "-d", "{out}"},
         1,
         scene + " and " + elsewhere.file("one-bone.json") + " would both be written as one-bone.vn3"},
        {{"export", scene, cli_scene("empty.json"), "-o", "{out}/x.vn3"}, 1, "are exported with -d OUTDIR"},
        {{"export", scene, "-d", "{out}", "-o", "{out}/x.vn3"}, 1, "-o and -d: "},
        {{"export", scene, "-o", "{out}/x.vn3", "-j", "2"}, 1, "-j: runs the scenes of a batch"},
        {{"export", scene, "-d", "{out}", "-j", "0"},
         1,
         "-j 0: expected a number of processes from 1 to 1024"},
        {{"export", scene, "-d", "{out}", "--threads", "0"},
         1,
         "--threads 0: give a whole number from 1 to 256"},
        {{"export", scene, "-d", "{out}", "--interactive"},
         1,
         "--interactive: a batch (-d OUTDIR) asks nobody"},
        {{"export", scene, "-d", elsewhere.file("one-bone.json") + "/sub"},
         5,
         "cannot make the output folder: " + elsewhere.file("one-bone.json") + " is a file, not a folder"},
        {{"export", scene, "-d", "{out}", "--module", "{out}/none.dle"}, 6, "{out}/none.dle: no such file"},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case, so that the emptiness check at the end speaks of this run
        // alone.
        TempDir out;
        auto with_folder = [&](std::string text)
        {
            // 5 is the length of "{out}". Moving on by the length of the inserted path keeps that
            // path from being searched itself.
            for (size_t at = 0; (at = text.find("{out}", at)) != std::string::npos; at += out.path().size())
                text.replace(at, 5, out.path());
            return text;
        };
        std::vector<std::string> arguments;
        for (const std::string& a : c.arguments)
            arguments.push_back(with_folder(a));
        const auto run = run_quorv(arguments);
        EXPECT_EQ(run.status, c.status) << c.message;
        EXPECT_EQ(run.err.rfind("quorv: error: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(with_folder(c.message)), std::string::npos) << run.err;
        // The first newline must be the last character. Empty output would also pass, both sides
        // then being npos, but the prefix check above rules that out.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder_entries(out.path()), std::vector<std::string>{});
    }
}

} // namespace

// A scene's name is the user's and may hold what a file name can: the table, the progress
// lines and each export's messages show it escaped, never as bytes a terminal acts on.
TEST(CliBatch, NamesWithControlBytesAreShownEscaped)
{
    TempDir scenes, out;
    // One name holds an escape sequence and a newline, the other a bell and the byte FF, which
    // cannot occur in UTF-8.
    const std::string good = scenes.file("red\x1B[31m\n.json"), bad = scenes.file("bell\a\xFF.json");
    quorv_test::write_file(good, read_file(cli_scene("one-bone.json")));
    quorv_test::write_file(bad, read_file(cli_scene("malformed.json")));
    // Each such byte is expected as a backslash, x and two capital hex digits; the printable
    // "[31m" stays as it is.
    const std::string shown_good = scenes.file("red\\x1B[31m\\x0A.json");
    const std::string shown_bad = scenes.file("bell\\x07\\xFF.json");

    const auto run = run_quorv({"export", good, bad, "-d", out.path()});
    EXPECT_EQ(run.status, 2) << run.err;
    // The column is measured on the escaped names, as they are shown: the file names take 20 and
    // 17 characters, so the second row gets 3 spaces more.
    const size_t width = std::max(shown_good.size(), shown_bad.size());
    // The leading newline ties the name to the start of a line.
    const auto row = [&](const std::string& name) { return "\n" + name + std::string(width - name.size(), ' '); };
    EXPECT_NE(run.out.find(row(shown_good) + "       0  " + out.path() + "/red\\x1B[31m\\x0A.vn3 ("),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(row(shown_bad) + "       2  the scene cannot be read\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("quorv: error: " + shown_bad + ": "), std::string::npos) << run.err;

    TempDir shown;
    const auto terminal = quorv_test::run_quorv_on_terminal({"export", good, bad, "-d", shown.path()});
    EXPECT_NE(terminal.out.find("] " + shown_good + ": wrote "), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("] " + shown_bad + ": the scene cannot be read (status 2)\r\n"),
              std::string::npos)
        << terminal.out;
    // Holds for the terminal run as well, so quorv may not use escape sequences of its own there,
    // such as colours, without failing this test.
    for (const std::string& said : {run.out, run.err, terminal.out})
    {
        EXPECT_EQ(said.find('\x1B'), std::string::npos) << said;
        EXPECT_EQ(said.find('\a'), std::string::npos) << said;
    }
}
