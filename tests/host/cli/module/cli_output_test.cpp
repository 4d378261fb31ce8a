// How quorv export writes its output: the exit status and words of each way the write can
// fail, and what is left after a signal at each moment of the save.
#include "runquorv.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

using quorv_test::cli_scene;
using quorv_test::folder_entries;
using quorv_test::read_file;
using quorv_test::run_quorv;
using quorv_test::TempDir;
using quorv_test::write_file;

// Starts a program with these words and extra "NAME=value" environment entries; its output
// goes to `output` (or stays the test's own when empty).
pid_t start_program(const std::vector<std::string>& words, const std::vector<std::string>& extra,
                    const std::string& output = "")
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUORV_", 0) != 0)
            environment.emplace_back(*e);
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<std::string> owned = words;
    std::vector<char*> argv, envp;
    for (std::string& word : owned)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        const int in = open("/dev/null", O_RDONLY);
        const int out = output.empty() ? 1 : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
            _exit(127);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// What the program wrote on its standard output and error, once it has ended.
std::string run_program(const std::vector<std::string>& words)
{
    TempDir streams;
    const pid_t child = start_program(words, {}, streams.file("output"));
    int status = 0;
    waitpid(child, &status, 0);
    return read_file(streams.file("output"));
}

// The bytes a plain export of the scene writes, for comparing a file written under stress.
std::string exported_bytes(const std::string& scene)
{
    TempDir dir;
    const auto run = run_quorv({"export", scene, "-o", dir.file("x.vn3")});
    EXPECT_EQ(run.status, 0) << run.err;
    return read_file(dir.file("x.vn3"));
}

TEST(CliOutput, EachReasonAWriteFailsIsExitFiveInWords)
{
    struct Case
    {
        int error;
        const char* stage;
        const char* words;
    };
    const Case cases[] = {
        {ENOSPC, "reserve", "no space left on the device"},
        {EDQUOT, "write", "the disk quota is used up"},
        {EACCES, "create", "permission denied"},
        {EROFS, "rename", "the file system is read-only"},
        {EISDIR, "rename", "a folder is in the way"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.words);
        TempDir dir;
        write_file(dir.file("x.vn3"), "old");
        const auto run =
            run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file("x.vn3")},
                      {"",
                       {"QUORV_TEST_SAVE_NAMED=1",
                        "QUORV_TEST_SAVE_FAIL=" + std::string(c.stage) + ":" + std::to_string(c.error)}});
        EXPECT_EQ(run.status, 5) << run.err;
        EXPECT_NE(run.err.find("quorv: error: " + dir.file("x.vn3") + ": cannot write the file: " + c.words),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(read_file(dir.file("x.vn3")), "old");
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"x.vn3"});
    }
}

TEST(CliOutput, AFolderWhereTheAnimationFileGoesIsExitFive)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("x.vna").c_str(), 0755), 0);
    const auto run =
        run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file("x.vn3"), "--type", "animation"});
    EXPECT_EQ(run.status, 5) << run.err;
    EXPECT_NE(run.err.find(dir.file("x.vna") + ": is a folder"), std::string::npos) << run.err;
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"x.vna"});
}

TEST(CliOutput, TheLongestLegalOutputNamesAreWritten)
{
    TempDir dir;
    const std::string name = std::string(251, 'n') + ".vn3"; // 255 bytes, the limit of a name
    for (const char* type : {"mesh", "animation"})
    {
        const auto run =
            run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file(name), "--type", type});
        EXPECT_EQ(run.status, 0) << type << ": " << run.err;
    }
    EXPECT_EQ(folder_entries(dir.path()),
              (std::vector<std::string>{std::string(251, 'n') + ".vn3", std::string(251, 'n') + ".vna"}));
}

// One commit step for the whole run: a failure at any file, before the first rename, leaves
// every old output as it was and no temporary file, whichever way the temporaries are made.
TEST(CliOutput, AFailureAtAnyFileOfARunLeavesEveryOldOutput)
{
    struct Case
    {
        const char* fail; // QUORV_TEST_SAVE_FAIL
        int only;         // 0: both ways; 1: the stage is the named temporaries' alone; 2: the unnamed ones'

        const char* message;
    };
    const Case cases[] = {
        {"write:28:2", 0, "a.vna: cannot write the file: no space left on the device"},
        {"reserve:122:3", 0, "a.d: cannot write the dependency file: the disk quota is used up"},
        {"link:28:2", 2,
         "a.vna: cannot write the file: no space left on the device; it and the run's "
         "other files were left as they were"},
        {"rename:30:1", 1,
         "a.vn3: cannot write the file: the file system is read-only; it and the run's "
         "other files were left as they were"},
    };
    const std::string scene = std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb";
    for (const Case& c : cases)
        for (bool named : {false, true})
        {
            if ((c.only == 1 && !named) || (c.only == 2 && named))
                continue;
            SCOPED_TRACE(std::string(c.fail) + (named ? " named" : " unnamed"));
            TempDir dir;
            for (const char* old : {"a.vn3", "a.vna", "a.d"})
                write_file(dir.file(old), std::string("old ") + old);
            std::vector<std::string> environment{"QUORV_TEST_SAVE_FAIL=" + std::string(c.fail)};
            if (named)
                environment.push_back("QUORV_TEST_SAVE_NAMED=1");
            const auto run = run_quorv({"export", scene, "-o", dir.file("a.vn3"), "--type", "both",
                                        "--depfile", dir.file("a.d"), "-q"},
                                       {"", environment});
            EXPECT_EQ(run.status, 5) << run.err;
            EXPECT_NE(run.err.find("quorv: error: " + dir.file(c.message)), std::string::npos) << run.err;
            EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"a.d", "a.vn3", "a.vna"}));
            for (const char* old : {"a.vn3", "a.vna", "a.d"})
                EXPECT_EQ(read_file(dir.file(old)), std::string("old ") + old);
        }
}

// The check that the output folder takes files makes none with a name: a kill at any moment
// of a run leaves only the old outputs or the new ones. Every name made in the folder during
// an export is seen by inotify; the only ones are the outputs and the save's own temporaries.
TEST(CliOutput, TheFolderCheckMakesNoNamedFile)
{
    TempDir dir;
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const auto run = run_quorv({"export", cli_scene("one-bone.json"), "-o", dir.file("x.vn3"), "--type", "both"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> made;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + n;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0)
                made.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    for (const std::string& name : made)
        EXPECT_TRUE(name == "x.vn3" || name == "x.vna" || name.rfind(".quorv-", 0) == 0) << name;
    for (const std::string& name : made)
        EXPECT_EQ(name.find("write-test"), std::string::npos) << name;
}

// A link planted at the dependency file's name is replaced, never written through.
TEST(CliOutput, TheDependencyFileReplacesALinkAtItsNameAndLeavesItsTargetAlone)
{
    TempDir dir, elsewhere;
    write_file(elsewhere.file("precious"), "the victim's own bytes");
    ASSERT_EQ(symlink(elsewhere.file("precious").c_str(), dir.file("a.d").c_str()), 0);
    const auto run = run_quorv(
        {"export", cli_scene("one-bone.json"), "-o", dir.file("a.vn3"), "--depfile", dir.file("a.d")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(elsewhere.file("precious")), "the victim's own bytes");
    struct stat depfile;
    ASSERT_EQ(lstat(dir.file("a.d").c_str(), &depfile), 0);
    EXPECT_TRUE(S_ISREG(depfile.st_mode));
    EXPECT_EQ(read_file(dir.file("a.d")), dir.file("a.vn3") + ": " + cli_scene("one-bone.json") + "\n");
}

// A file-size limit (ulimit -f) is an error like a full disk, not a signal.
TEST(CliOutput, AFileSizeLimitIsExitFiveAndLeavesTheOldOutput)
{
    TempDir dir;
    write_file(dir.file("x.vn3"), "old");
    const std::string output = run_program({"sh", "-c",
                                            "ulimit -f 4 && '" + quorv_test::quorv_program() + "' export '" +
                                                std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb' -o '" +
                                                dir.file("x.vn3") + "' -q; echo \"status $?\""});
    EXPECT_NE(output.find("quorv: error: " + dir.file("x.vn3") +
                          ": cannot write the file: the file is larger than the file-size limit (ulimit -f); "
                          "it was left as it was\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("status 5\n"), std::string::npos) << output;
    EXPECT_EQ(read_file(dir.file("x.vn3")), "old");
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"x.vn3"});
}

// A disk with room for the new mesh but not for the new animation: the old pair stays.
TEST(CliOutput, ADiskThatHoldsTheMeshButNotTheAnimationKeepsTheOldPair)
{
    TempDir dir;
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs '" + dir.path() + "' 2>/dev/null || exit 77\n" + //
        "cd '" + dir.path() + "' && echo old > a.vn3 && echo old > a.vna && " +
        "dd if=/dev/zero of=room bs=4k count=3 2>/dev/null && (dd if=/dev/zero of=filler bs=4k 2>/dev/null; "
        "true) " +
        "&& rm room\n" + "said=$('" + quorv_test::quorv_program() + "' export '" +
        std::string(QUORV_SOURCE_DIR) + "/examples/walker.glb' -o a.vn3 --type both -q 2>&1)\n" + //
        "echo \"status $?\"; echo \"$said\"; ls -A; cat a.vn3 a.vna\n";
    const std::string output = run_program({"unshare", "-m", "sh", "-c", script});
    if (output.find("status") == std::string::npos)
        GTEST_SKIP() << "no mount namespace with a tmpfs here (unshare -m and mount need CAP_SYS_ADMIN): "
                     << output;
    EXPECT_EQ(
        output,
        "status 5\n"
        "quorv: error: a.vna: cannot write the file: no space left on the device; it was left as it was\n"
        "quorv: error: " +
            std::string(QUORV_SOURCE_DIR) +
            "/examples/walker.glb: nothing was written: 1 of 2 exports failed\n"
            "a.vn3\na.vna\nfiller\n"
            "old\nold\n");
}

// A full disk for real: a tiny tmpfs in a mount namespace of the shell that runs quorv.
TEST(CliOutput, AFullDiskIsExitFiveAndLeavesTheOldOutput)
{
    TempDir dir;
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs '" + dir.path() + "' 2>/dev/null || exit 77\n" + //
        "cd '" + dir.path() +
        "' && echo old > x.vn3 && (dd if=/dev/zero of=filler bs=4k 2>/dev/null; true)\n" + "said=$('" +
        quorv_test::quorv_program() + "' export '" + cli_scene("one-bone.json") + "' -o x.vn3 2>&1)\n" + //
        "echo \"status $?\"; echo \"$said\"; ls -A; cat x.vn3\n";
    const std::string output = run_program({"unshare", "-m", "sh", "-c", script});
    if (output.find("status") == std::string::npos)
        GTEST_SKIP() << "no mount namespace with a tmpfs here (unshare -m and mount need CAP_SYS_ADMIN): "
                     << output;
    EXPECT_EQ(output,
              "status 5\n"
              "quorv: error: x.vn3: cannot write the file: no space left on the device; it was left as "
              "it was\n"
              "filler\nx.vn3\n"
              "old\n");
}

// quorv under way, stopped at a moment of its save that it reports on a FIFO.
class PausedExport
{
public:
    PausedExport(const TempDir& dir, const std::string& stage, bool named) : fifo_(dir.file("fifo"))
    {
        EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        // Open for reading before quorv opens it for writing, without waiting for it.
        reader_ = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::vector<std::string> environment = {"QUORV_TEST_SAVE_PAUSE=" + stage + ":" + fifo_};
        if (named)
            environment.push_back("QUORV_TEST_SAVE_NAMED=1");
        pid_ = start_program(
            {quorv_test::quorv_program(), "export", cli_scene("one-bone.json"), "-o", dir.file("out/x.vn3")},
            environment, dir.file("said"));
    }
    ~PausedExport()
    {
        if (reader_ >= 0)
            close(reader_);
    }

    // The stage quorv says it reached ("" if it ended first); 60 s is only a safety net.
    std::string wait_for_stage()
    {
        std::string line;
        pollfd ready{reader_, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&ready, 1, 60000) > 0)
        {
            char buffer[64];
            const ssize_t n = read(reader_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        return line.substr(0, line.find('\n'));
    }
    void signal(int number) { kill(pid_, number); }
    // Lets quorv go on from where it waits. Our own reading end goes first: while it is open,
    // opening for writing would not wait for quorv to open the FIFO for reading, and a writer
    // gone before quorv opens it would leave quorv waiting for ever.
    void release()
    {
        if (reader_ >= 0)
            close(reader_);
        reader_ = -1;
        const int writer = open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
        if (writer >= 0)
            close(writer);
    }
    // The signal quorv ended by, or 0 when it exited.
    int ending_signal()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    std::string fifo_;
    int reader_ = -1;
    pid_t pid_ = -1;
};

TEST(CliOutput, ASignalDuringTheSaveLeavesTheOldOutputOrTheCompleteNewOne)
{
    struct Case
    {
        const char* stage;
        bool named;
        int signal;
        bool new_output; // else the old one stays
        bool debris;     // one .quorv-*.tmp is left (SIGKILL of a named temporary)
    };
    const Case cases[] = {
        {"sync", false, SIGINT, false, false},    {"sync", true, SIGINT, false, false},
        {"reserve", true, SIGTERM, false, false}, {"write", true, SIGHUP, false, false},
        {"link", false, SIGINT, true, false},     {"rename", true, SIGTERM, true, false},
        {"sync", false, SIGKILL, false, false},   {"sync", true, SIGKILL, false, true},
    };
    const std::string fresh = exported_bytes(cli_scene("one-bone.json"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stage) + (c.named ? " named " : " unnamed ") + strsignal(c.signal));
        TempDir dir;
        ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
        write_file(dir.file("out/x.vn3"), "old");
        PausedExport quorv(dir, c.stage, c.named);
        ASSERT_EQ(quorv.wait_for_stage(), c.stage);
        quorv.signal(c.signal);
        // Where the save holds signals back, it only ends once it has been let go on.
        if (c.new_output)
            quorv.release();
        EXPECT_EQ(quorv.ending_signal(), c.signal);
        EXPECT_EQ(read_file(dir.file("out/x.vn3")), c.new_output ? fresh : "old");
        const auto left = folder_entries(dir.file("out"));
        ASSERT_EQ(left.size(), c.debris ? 2u : 1u);
        if (c.debris)
        {
            EXPECT_EQ(left[0].rfind(".quorv-", 0), 0u) << left[0];
        }
    }
}

} // namespace
