/*
 * Checks that write_file_replacing either puts a complete new file in place or keeps the old one,
 * without leaving a temporary file. A hook called at each stage lets tests watch the steps,
 * interfere with them or make one fail with a chosen errno. The parameterised tests run once with
 * unnamed and once with named temporary files. Between begin_staging and end_staging, finished
 * files are held back until commit_staged renames them. The full-disk test runs in a child
 * process, so that its mount and a possible signal stay there.
 */
#include "platform/outputfile.h"

#include "platform/lasterror.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using quorv_test::read_file;
using quorv_test::TempDir;
using quorv_test::write_file;

namespace
{

namespace fs = std::filesystem;

// Sorted, because a directory is listed in no fixed order and the tests compare whole lists.
std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Passes the length explicitly, so empty text becomes a file of zero bytes and not an error.
bool write_text(const std::string& name, const std::string& text)
{
    return write_file_replacing(name.c_str(), text.data(), text.size());
}

// Both ways a temporary file is made: without a name, and under a random one.
class OutputFile : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { set_output_test_hook(nullptr, nullptr, GetParam()); }
    // The hook is shared by the process and its context often points to a local of the test, so
    // both are cleared before the next test writes anything.
    void TearDown() override { set_output_test_hook(nullptr, nullptr, true); }

    // Keeps the parameter in force; setting a hook without it could switch the kind of temporary
    // file in mid-test.
    void hook(OutputStageHook function, void* context)
    {
        set_output_test_hook(function, context, GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, OutputFile, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(OutputFile, ReplacesTheOutputAndLeavesNothingElse)
{
    TempDir dir;
    // The longest legal name: the temporary name beside it must not grow from it.
    const std::string longest(255, 'n');
    for (const std::string name : {"out.vn3", "empty.vna", longest.c_str()})
    {
        // The old content is longer than the new, so overwriting in place without cutting would
        // leave a visible tail.
        write_file(dir.file(name), "an older and longer file than the new one");
        const std::string text = name == "empty.vna" ? "" : "new bytes";
        ASSERT_TRUE(write_text(dir.file(name), text)) << name << ": " << error_words(last_error());
        EXPECT_EQ(read_file(dir.file(name)), text);
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"empty.vna", longest, "out.vn3"}));
}

// What a user who can write to the output folder plants at the temporary name: a symbolic
// link and a hard link to a file of the victim's. Neither may be followed or replaced.
struct Planting
{
    std::string folder;
    std::string victim;
    bool hard = false;
    // Counts the named create or link stages seen, not the links made: only the first of them
    // plants one.
    int planted = 0;
};

int plant_link(OutputStage stage, const char* name, void* context)
{
    auto* planting = static_cast<Planting*>(context);
    // An unnamed file gets its name at the link stage, a named one at create, so both are watched.
    // The count comes last in the condition and rises only when a name is really about to be used.
    if ((stage == OutputStage::create || stage == OutputStage::link) && name && planting->planted++ == 0)
    {
        const std::string at = planting->folder + "/" + name;
        if (planting->hard)
            fs::create_hard_link(planting->victim, at);
        else
            fs::create_symlink(planting->victim, at);
    }
    // 0 lets the stage go on, now into a name that is taken.
    return 0;
}

TEST_P(OutputFile, ALinkPlantedAtTheTemporaryNameIsNeitherFollowedNorReplaced)
{
    for (bool hard : {false, true})
    {
        // The victim lies in another folder, so the listing of the output folder shows only what
        // the export and the planting left there.
        TempDir dir, elsewhere;
        Planting planting{dir.path(), elsewhere.file("precious"), hard};
        write_file(planting.victim, "the victim's own bytes");
        // The name today's exporters used: a link there must not matter either.
        fs::create_symlink(planting.victim, dir.file("out.vn3.partial"));
        hook(plant_link, &planting);
        ASSERT_TRUE(write_text(dir.file("out.vn3"), "exported")) << error_words(last_error());
        // The first name was occupied and the second one worked; a count of 1 would mean that the
        // planted link had been used or replaced.
        EXPECT_EQ(planting.planted, 1 + 1) << "the hook saw a second name after the planted one";
        EXPECT_EQ(read_file(planting.victim), "the victim's own bytes") << (hard ? "hard" : "symbolic");
        EXPECT_EQ(read_file(dir.file("out.vn3")), "exported");
        EXPECT_FALSE(fs::is_symlink(dir.file("out.vn3")));
        struct stat output;
        ASSERT_EQ(stat(dir.file("out.vn3").c_str(), &output), 0);
        // A link count of 1 shows that the output shares its data with no other name, in
        // particular not with the temporary one.
        EXPECT_EQ(output.st_nlink, 1u);
        // The planted link is someone else's file: left where it is, and only it.
        EXPECT_EQ(entries(dir.path()).size(), 3u);
    }
}

struct Fault
{
    OutputStage stage;
    int error;
};

// Fails exactly one stage by returning its errno; 0 lets the others run as usual. The context is
// only read, which is why the tests may cast away const.
int inject(OutputStage stage, const char*, void* context)
{
    const auto* fault = static_cast<const Fault*>(context);
    return stage == fault->stage ? fault->error : 0;
}

TEST_P(OutputFile, AFailureAtAnyStageKeepsTheOldOutputAndLeavesNoTemporaryFile)
{
    const Fault cases[] = {
        {OutputStage::create, EACCES}, {OutputStage::reserve, ENOSPC}, {OutputStage::write, EDQUOT},
        {OutputStage::sync, EIO},      {OutputStage::link, ENOSPC},    {OutputStage::rename, EROFS},
    };
    // Runs parallel to the cases, so both lists must keep the same order. EIO has no code of its
    // own and is expected as error_other_base plus the errno.
    const unsigned expected[] = {error_access_denied,    error_disk_full, error_disk_quota_exceeded,
                                 error_other_base + EIO, error_disk_full, error_write_protect};
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        // A file with a name is never linked; its create stage is the named file's alone.
        if ((cases[n].stage == OutputStage::link && !GetParam()) ||
            (cases[n].stage == OutputStage::create && GetParam()))
            continue;
        TempDir dir;
        write_file(dir.file("out.vn3"), "old");
        hook(inject, const_cast<Fault*>(&cases[n]));
        EXPECT_FALSE(write_text(dir.file("out.vn3"), "new")) << n;
        EXPECT_EQ(last_error(), expected[n]) << n;
        EXPECT_EQ(read_file(dir.file("out.vn3")), "old") << n;
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.vn3"}) << n;
    }
}

TEST_P(OutputFile, AFileSystemThatCannotReserveSpaceIsWrittenWithCheckedWrites)
{
    TempDir dir;
    // Unlike ENOSPC at the same stage, this answer says nothing about free space, so the export
    // goes on without a reservation.
    const Fault refused{OutputStage::reserve, EOPNOTSUPP};
    hook(inject, const_cast<Fault*>(&refused));
    ASSERT_TRUE(write_text(dir.file("out.vna"), "written anyway"));
    EXPECT_EQ(read_file(dir.file("out.vna")), "written anyway");
}

TEST_P(OutputFile, AFolderInTheWayIsSaidAndLeftAsItWas)
{
    TempDir dir;
    fs::create_directory(dir.file("out.vn3"));
    // Gives the folder content, so that a replacement which removed or emptied it would be
    // noticed.
    write_file(dir.file("out.vn3/inside"), "x");
    EXPECT_FALSE(write_text(dir.file("out.vn3"), "new"));
    EXPECT_EQ(error_words(last_error()), "a folder is in the way");
    EXPECT_EQ(read_file(dir.file("out.vn3/inside")), "x");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.vn3"});
    EXPECT_FALSE(write_text(dir.file("missing/out.vn3"), "new"));
    EXPECT_EQ(last_error(), error_file_not_found);
}

// Staging: every file of a run is written whole, and none replaces its output until all of
// them are renamed together.
TEST_P(OutputFile, StagedFilesReplaceTheirOutputsOnlyAtTheCommitInTheOrderGiven)
{
    TempDir dir;
    write_file(dir.file("a.vn3"), "old a");
    begin_staging();
    ASSERT_TRUE(write_text(dir.file("a.vn3"), "new a"));
    ASSERT_TRUE(write_text(dir.file("a.vna"), "new anim"));
    ASSERT_TRUE(write_text(dir.file("a.d"), "depfile"));
    // The write has reported success, yet the old output must still be in place until the commit.
    EXPECT_EQ(read_file(dir.file("a.vn3")), "old a");
    EXPECT_TRUE(is_staged(dir.file("a.vna").c_str()));
    // Until the commit, the new bytes can be read only through this path, not under the output's
    // own name.
    EXPECT_EQ(read_file(staged_readable_path(dir.file("a.vna").c_str())), "new anim");
    // Renamed in the order given, the rest as written: the hook sees the renames one by one.
    struct Seen
    {
        std::string folder;
        std::vector<std::string> present;
    } seen{dir.path(), {}};
    // The lambda captures nothing, so that it converts to a plain function pointer; the test's
    // data arrives through the context.
    const OutputStageHook record = [](OutputStage stage, const char*, void* context)
    {
        auto* s = static_cast<Seen*>(context);
        if (stage == OutputStage::rename)
            s->present.push_back(std::to_string(fs::exists(s->folder + "/a.vna")) +
                                 std::to_string(fs::exists(s->folder + "/a.d")));
        return 0;
    };
    hook(record, &seen);
    ASSERT_TRUE(commit_staged({dir.file("a.vna")})) << error_words(last_error());
    // The hook runs before each rename. Before a.vna neither new file exists, "00"; before a.vn3
    // and again before a.d, only a.vna does, "10". Files not named in the commit follow in the
    // order they were written.
    EXPECT_EQ(seen.present, (std::vector<std::string>{"00", "10", "10"}));
    EXPECT_EQ(read_file(dir.file("a.vn3")), "new a");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.d", "a.vn3", "a.vna"}));
    end_staging();
}

TEST_P(OutputFile, AStagedRunThatFailsOrIsDiscardedLeavesEveryOldOutput)
{
    const Fault link_fails{OutputStage::link, ENOSPC};
    for (int way = 0; way < 3; ++way) // discarded, a write fails, the naming at the commit fails
    {
        if (way == 2 && !GetParam())
            continue; // a named temporary file is never linked
        TempDir dir;
        write_file(dir.file("a.vn3"), "old a");
        begin_staging();
        ASSERT_TRUE(write_text(dir.file("a.vn3"), "new a"));
        // The first file is already staged when this write fails; ending without a commit must
        // discard it too.
        if (way == 1)
            EXPECT_FALSE(write_text(dir.file("missing/a.vna"), "x"));
        else
            ASSERT_TRUE(write_text(dir.file("a.vna"), "new anim"));
        if (way == 2)
        {
            hook(inject, const_cast<Fault*>(&link_fails));
            // Linking comes before the renames, so a failure here must leave a.vn3 with its old
            // content.
            EXPECT_FALSE(commit_staged({}));
            EXPECT_EQ(last_error(), error_disk_full);
        }
        // Without a successful commit, this drops the staged files; the listing below shows that
        // none remains.
        end_staging();
        EXPECT_EQ(read_file(dir.file("a.vn3")), "old a") << way;
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"a.vn3"}) << way;
    }
}

// A real full disk: a small tmpfs in a mount namespace of a child process of our own.
TEST_P(OutputFile, AFullDiskIsAnErrorNotASignalAndLeavesTheOldOutput)
{
    TempDir dir;
    const pid_t child = fork();
    if (child == 0)
    {
        // The child gets its own mount namespace, and private propagation keeps the small tmpfs
        // from showing up in the parent's. Exit status 77 reports that this setup was not
        // permitted.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        write_file(dir.file("out.vn3"), "old");
        // 1 MiB against a file system of 64 KiB, so the data cannot fit, whatever the overhead.
        const std::string big(1 << 20, 'b');
        const bool written = write_file_replacing(dir.file("out.vn3").c_str(), big.data(), big.size());
        // Read inside the child, because the tmpfs and its files are visible only there.
        const bool kept = read_file(dir.file("out.vn3")) == "old" &&
                          entries(dir.path()) == std::vector<std::string>{"out.vn3"};
        _exit(!written && last_error() == error_disk_full && kept ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked before the exit status is used: a full disk met through a mapping could end the
    // child by a signal, which has to be a failure and not a skip.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace with a tmpfs here (needs CAP_SYS_ADMIN)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ErrorWords, SayWhyInsteadOfANumber)
{
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "no space left on the device"}, {EDQUOT, "the disk quota is used up"},
        {EISDIR, "a folder is in the way"},      {EACCES, "permission denied"},
        {EROFS, "the file system is read-only"}, {ENAMETOOLONG, "the name is too long"},
    };
    // The call returns the code it has set, so each errno is translated and worded in one step.
    for (const auto& [native, words] : cases)
        EXPECT_EQ(error_words(set_last_error_from_errno(native)), words) << native;
    // An errno without its own code falls back to the system's text for it.
    EXPECT_EQ(error_words(error_other_base + EIO), "Input/output error");
}

} // namespace
